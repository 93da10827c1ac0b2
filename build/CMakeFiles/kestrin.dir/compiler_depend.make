# Empty compiler generated dependencies file for kestrin.
# This may be replaced when dependencies are built.

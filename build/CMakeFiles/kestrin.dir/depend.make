# Empty dependencies file for kestrin.
# This may be replaced when dependencies are built.

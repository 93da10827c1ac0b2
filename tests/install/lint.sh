#!/bin/bash
# lint.sh COMMAND...: runs a checker and fails when it fails or prints
# anything at all, on standard output or error (every warning counts).
out=$("$@" 2>&1)
rc=$?
[ -n "$out" ] && printf '%s\n' "$out"
[ $rc -eq 0 ] && [ -z "$out" ]

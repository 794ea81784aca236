#!/usr/bin/env bash
# Fails, naming each one, when clang-format with the tree's .clang-format would change a C++ file of the tree.
# Run clang-format -i on the files it names to fix them.
set -euo pipefail
cd "$(dirname "$0")/.."
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run -Werror
else
  find . -path './build*' -prune -o \( -name '*.cpp' -o -name '*.h' \) -print0 | xargs -0 clang-format --dry-run -Werror
fi
echo "every C++ file is formatted"

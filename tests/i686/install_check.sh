#!/bin/bash
# Installs the shipping build (cmake --install) into SHIPPED and checks that every file it
# ships is, byte for byte, the build's own beside the test programs.
#   install_check.sh BUILD SHIPPED
set -u
build=$1 shipped=$2
rm -rf "$shipped"
cmake --install "$build" --prefix "$shipped" >/dev/null || { echo "cmake --install failed"; exit 1; }
failed=0 count=0
for f in "$shipped"/bin/*; do
  count=$((count + 1))
  cmp -s "$f" "$build/bin/${f##*/}" || { echo "shipped ${f##*/} differs from the build's"; failed=1; }
done
echo "$count files shipped in $shipped/bin:" $(cd "$shipped/bin" && ls)
[ "$count" -gt 0 ] || failed=1
exit $failed

#!/usr/bin/env bash
# Rebuilds assets/certs/cacert.pem, the certificate authorities the program
# ships, from Debian's ca-certificates package (Mozilla's CA list, MPL 2.0).
# Run after `apt-get install ca-certificates` and commit the result.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source_dir=/usr/share/ca-certificates/mozilla
out="$root/assets/certs/cacert.pem"
if ! compgen -G "$source_dir/*.crt" >/dev/null; then
  echo "No certificates in $source_dir: install Debian's ca-certificates first." >&2
  exit 1
fi
version="$(dpkg-query -W -f='${Version}' ca-certificates 2>/dev/null || echo unknown)"
{
  echo "# Certificate authorities from Debian ca-certificates $version (Mozilla CA list, MPL 2.0)."
  for cert in "$source_dir"/*.crt; do
    echo
    echo "# $(basename "$cert" .crt)"
    cat "$cert"
  done
} > "$out.tmp"
mv "$out.tmp" "$out"
echo "Wrote $(grep -c 'BEGIN CERTIFICATE' "$out") certificates to $out"

#!/usr/bin/env bash
# Installs the Debian packages listed in deps/*.txt that are not installed yet.
# Quiet and quick when everything is present.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
wanted=$(cat "$here"/deps/*.txt | sed 's/#.*//' | tr -s ' \t' '\n' | sed '/^$/d' | sort -u)
missing=()
for p in $wanted; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive

# Packages such as ngircd start and enable a system service at install; ours run only from quorlocal and the
# tests. Service starts are refused during the install by a policy-rc.d answering 101; one already there is
# kept aside and put back, also when the install fails or is interrupted.
policy=${QUOR_POLICY_RC_D:-/usr/sbin/policy-rc.d}
saved=""
restore_policy() {
    if [ -n "$saved" ]; then
        $sudo mv -f "$saved" "$policy"
    else
        $sudo rm -f "$policy"
    fi
}
if [ -e "$policy" ]; then
    saved="$policy.quor-saved"
    $sudo mv -f "$policy" "$saved"
fi
trap 'restore_policy' EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
printf '#!/bin/sh\n# Written by the Quorumatic install while it runs.\nexit 101\n' | $sudo tee "$policy" >/dev/null
$sudo chmod 755 "$policy"
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
# The package enables its service even when the start was refused: disable the ones this install added.
for service in ngircd; do
    if printf '%s\n' "${missing[@]}" | grep -qx "$service"; then
        if command -v systemctl >/dev/null; then
            $sudo systemctl disable "$service" >/dev/null 2>&1 || true
        elif command -v update-rc.d >/dev/null; then
            $sudo update-rc.d "$service" disable >/dev/null 2>&1 || true
        fi
    fi
done

#!/usr/bin/env bash
# Where VORTEL's resident bytes go: every input section between
# _resident_start and _resident_end in the link map, by kind and file, and
# the block DOS keeps (whole paragraphs); then what only /X keeps, up to
# _resident_optional_end, and the block with it.  Reads build/dos/VORTEL.map, or
# the map given; build first.
set -euo pipefail
map=${1:-$(dirname "$0")/../build/dos/VORTEL.map}
declare -A bytes
on=0 kind="" image_base="" end="" optional_end=""
while read -r a b c d _; do
    case "$b $c" in
        "_image_base =") image_base=$((a)); continue ;;
        "_resident_start =") on=1; bytes["entry (start-up jump)"]=$((a - image_base)); continue ;;
        "_resident_end =") end=$((a)); on=2; continue ;;
        "_resident_optional_end =") optional_end=$((a)); break ;;
    esac
    [ "$on" = 0 ] && continue
    if [[ $a == .resident.* || $a == .resident_optional* ]]; then
        kind=${a#.resident.}; kind=${kind%%.*}
        [ "$on" = 2 ] && kind="only/X"
        [ -n "$c" ] || continue                  # size on the next line
        size=$c file=$d
    elif [[ $a == "*fill*" ]]; then
        size=$c file="(alignment)" kind=fill
    elif [ -n "$kind" ] && [[ $a == 0x* && $b == 0x* && -n $c && -z $d ]]; then
        size=$b file=$c
    else
        continue
    fi
    file=${file##*/}; file=${file%.o}
    [ "$on" = 2 ] && kind="only/X"
    [ $((size)) -gt 0 ] && bytes["$kind $file"]=$(( ${bytes["$kind $file"]:-0} + size ))
    kind=""
done < "$map"
for key in "${!bytes[@]}"; do printf '%-8s %-18s %5d\n' "${key%% *}" "${key#* }" "${bytes[$key]}"; done | sort
image=$((end - image_base))
printf '%-27s %5d\n' "image (the block's bytes)" "$image" "block, whole paragraphs" $(( (image + 15) / 16 * 16 ))
if [ -n "$optional_end" ]; then
    with=$((optional_end - image_base))
    printf '%-27s %5d\n' "image with /X" "$with" "block with /X, paragraphs" $(( (with + 15) / 16 * 16 ))
fi

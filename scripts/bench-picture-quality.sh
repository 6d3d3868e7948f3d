# Sourced by the playback and wall benchmarks: mpv's two settings, and the
# aliasing each player shows. A picture's aliasing is measured as the quality
# tests measure it: 1920x1080 of 2x2-pixel black and white checks, shown
# smaller, and the standard deviation of the grey levels seen (a filtered
# downscale is a nearly uniform grey; one that skips pixels shows moire).

# mpv as both benchmarks run it, on software GL like the player.
mpv_common=(--no-config --vo=gpu --gpu-sw --hwdec=no --no-audio --keep-open=yes)
# The settings compared, by name, and their flags. mpv's default downscale is
# bilinear from the full picture; the filtered one is what mpv offers for an
# unaliased picture.
mpv_setting_names=(mpv mpv-filtered)
declare -A mpv_setting_flags=(
    [mpv]=""
    [mpv-filtered]="--dscale=mitchell --correct-downscaling=yes"
)

# make_checks_clip FILE: a short lossless clip of the checks, limited range as video is.
make_checks_clip() {
    ffmpeg -hide_banner -v error -y -f lavfi \
        -i "nullsrc=s=1920x1080:r=30:d=0.5,format=yuv420p,geq=lum='if(mod(floor(X/2)+floor(Y/2)\,2)\,235\,16)':cb=128:cr=128" \
        -c:v libx264 -qp 0 -color_range tv -colorspace bt709 "$1"
}

# mpv_screenshot DIRECTORY FILE GEOMETRY FLAGS... CLIP: plays CLIP in a window
# of GEOMETRY and writes the window as drawn, its downscale included
# (screenshot-to-file ... window), to FILE at the clip's end.
mpv_screenshot() {
    local directory=$1 file=$2 geometry=$3
    shift 3
    cat >"$directory/screenshot.lua" <<'LUA'
mp.observe_property("eof-reached", "bool", function(_, ended)
    if ended then
        mp.commandv("screenshot-to-file", mp.get_opt("bench-screenshot"), "window")
        mp.command("quit")
    end
end)
LUA
    mpv "${mpv_common[@]}" --geometry="$geometry" --script="$directory/screenshot.lua" \
        --script-opts=bench-screenshot="$file" "$@" >"$directory/screenshot.log" 2>&1
}

# grey_deviation FILE [CROP]: the standard deviation of the grey levels of
# FILE (within CROP, WxH+X+Y), to one decimal.
grey_deviation() {
    local crop=()
    [ -n "${2:-}" ] && crop=(-crop "$2" +repage)
    convert "$1" "${crop[@]}" -colorspace Rec601Luma -format '%[fx:standard_deviation*255]' info: | xargs printf '%.1f'
}

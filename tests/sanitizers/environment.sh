# Sourced by the sanitizer and fuzz scripts.
#
# libglvnd unloads the Mesa driver at exit, before LeakSanitizer looks: the
# driver's allocations then show only "<unknown module>" frames, which no
# suppression can name. Preloading the driver keeps it mapped to the end.
preload=
for library in /usr/lib/x86_64-linux-gnu/libGLX_mesa.so.0 /usr/lib/x86_64-linux-gnu/dri/swrast_dri.so; do
    [[ -e $library ]] && preload="${preload:+$preload:}$library"
done
export LD_PRELOAD="${preload}${LD_PRELOAD:+:$LD_PRELOAD}"

# Shell helpers of the benchmarks: medians and ratios, the CPU of programs run
# side by side, and start-ups through the start-up probe. Source it after
# bench/lib/session.sh. sampleCpu, startProgram and probeOnce read $work (a
# scratch folder), $NETNS (where programs run), $programHome (their HOME),
# $settleSeconds and $cpuSeconds.

# figure NAME VALUE: one line of the report.
figure() {
    echo "$1: $2"
}

median() {
    sort -g | awk '{ v[NR] = $1 } END { if (NR == 0) print ""; else if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

ratio() {
    awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f\n", a / b }'
}

# The value of the line "NAME: VALUE" in a file.
valueOf() {
    awk -v name="$2" 'index($0, name ": ") == 1 { print substr($0, length(name) + 3) }' "$1"
}

now() {
    date +%s.%N
}

sleepUntil() {
    local left
    left=$(awk -v t="$1" -v n="$(now)" 'BEGIN { d = t - n; print (d > 0 ? d : 0) }')
    sleep "$left"
}

# sampleCpu PID XPID T0 FILE: the on-CPU seconds of the program's process tree
# and of its X server at T0 + settle and cpuSeconds later, each with the time.
sampleCpu() {
    local pid=$1 xpid=$2 t0=$3 file=$4 at
    for at in "$settleSeconds" "$((settleSeconds + cpuSeconds))"; do
        sleepUntil "$(awk -v t="$t0" -v a="$at" 'BEGIN { printf "%.3f", t + a }')"
        echo "$(now) $(python3 bench/lib/cputime.py "$pid" "$xpid" | paste -sd' ')" >>"$file"
    done
}

# Percent of one CPU between the two samples: column 2 (program) or 3 (X server).
cpuPercent() {
    awk -v c="$2" 'NR == 1 { t = $1; v = $c } NR == 2 { printf "%.3f\n", 100 * ($c - v) / ($1 - t) }' "$1"
}

# startProgram NAME DISPLAY XPID COMMAND...: starts it in the namespace, and
# its CPU sampler; sets PROGRAM_PID.
startProgram() {
    local name=$1 display=$2 xpid=$3 t0
    shift 3
    t0=$(now)
    DISPLAY=$display HOME=$programHome ip netns exec "$NETNS" "$@" >/dev/null 2>&1 &
    PROGRAM_PID=$!
    BENCH_PIDS+=("$PROGRAM_PID")
    sampleCpu "$PROGRAM_PID" "$xpid" "$t0" "$work/$name.cpu" &
    SAMPLERS+=($!)
}

# probeOnce NAME COMMAND...: one start through the start-up probe (on
# $DISPLAY), its time to the first window and resident size appended to
# NAME's files.
probeOnce() {
    local name=$1
    shift
    HOME=$programHome ip netns exec "$NETNS" "$PWD/build/bench/startup/zelvo_bench_startup" --rss-at 1000 "$@" >"$work/probe" 2>/dev/null || return 0
    valueOf "$work/probe" map_ms >>"$work/$name.map"
    valueOf "$work/probe" rss_kb >>"$work/$name.rss"
}

# cpuSideBySide PREFIX SIDE...: $cpuRounds rounds with every side running at
# once, each on an X server of its own at 1920 x 1080, started in an order
# that turns by one each round. ${sideCommand[SIDE]} is a side's command
# line; the sides named in $programSides are the program, maximised at 100 ms
# through its edit. Prints "PREFIX round N SIDE %" and its X server's line,
# and appends the figures to $work/SIDE.all and $work/SIDEx.all. When
# $afterSamples names a function, it runs once a round's samples are taken,
# before the sides end, for each program side as
# `$afterSamples ROUND DISPLAY WINDOW`.
cpuSideBySide() {
    local prefix=$1 round i side
    shift
    local sides=("$@")
    local -A display xpid wm pid win
    for round in $(seq "$cpuRounds"); do
        for side in "${sides[@]}"; do
            bench_xserver 1920x1080
            display[$side]=$X_DISPLAY xpid[$side]=$X_PID wm[$side]=$WM_PID
        done
        rm -f "$work"/*.cpu
        SAMPLERS=()
        for i in "${!sides[@]}"; do
            side=${sides[$(((i + round) % ${#sides[@]}))]}
            # shellcheck disable=SC2086 # a command line, split into words
            startProgram "$side" "${display[$side]}" "${xpid[$side]}" ${sideCommand[$side]}
            pid[$side]=$PROGRAM_PID
        done
        for side in $programSides; do
            win[$side]=$(bench_zelvo_full_speed "${display[$side]}" "Zelvo - UDP packet statistics")
        done
        wait "${SAMPLERS[@]}"
        for side in $programSides; do
            [[ -z ${afterSamples:-} ]] || "$afterSamples" "$round" "${display[$side]}" "${win[$side]}"
        done
        for side in "${sides[@]}"; do
            kill "${pid[$side]}" 2>/dev/null || true
            wait "${pid[$side]}" 2>/dev/null || true
            WM_PID=${wm[$side]} X_PID=${xpid[$side]} bench_xserver_stop
            figure "$prefix round $round $side %" "$(cpuPercent "$work/$side.cpu" 2)"
            figure "$prefix round $round X server of $side %" "$(cpuPercent "$work/$side.cpu" 3)"
            cpuPercent "$work/$side.cpu" 2 >>"$work/$side.all"
            cpuPercent "$work/$side.cpu" 3 >>"$work/${side}x.all"
        done
    done
}

# sideTotal SIDE: the median over the rounds of cpuSideBySide of the side's
# process and its X server together.
sideTotal() {
    paste -d' ' "$work/$1.all" "$work/${1}x.all" | awk '{ print $1 + $2 }' | median
}

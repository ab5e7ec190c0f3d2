# A network namespace of its own for a test script, with a veth pair in it;
# shared by the scripts that run a program against interfaces they made.
# Source it.
#
# netns_check: exits 77 (a skip), saying why, unless a network namespace can
# be made here and iproute2's ip is installed.
netns_check() {
    if ! unshare -n true 2>/dev/null; then
        echo "SKIP: cannot make a network namespace (needs root or user namespaces)"
        exit 77
    fi
    if ! command -v ip >/dev/null; then
        echo "SKIP: iproute2's ip is not installed"
        exit 77
    fi
}

# netns_rerun [--around COMMAND] [--own-pids] ARGS...: runs this script again,
# as `$0 --inside ARGS...`, in a network namespace of its own and exits with
# its status. With --around, `COMMAND stop` runs before it and `COMMAND start`
# after it (a session whose server has to start inside the namespace, and is
# wanted again outside for the tests after this one). With --own-pids it also
# gets a process view of its own (a PID namespace with its own /proc): what
# it starts sees no process outside it, and finds none by name.
netns_rerun() {
    local around= status=0 spaces=(-n)
    if [[ ${1:-} == --around ]]; then
        around=$2
        shift 2
    fi
    if [[ ${1:-} == --own-pids ]]; then
        spaces+=(--pid --fork --mount-proc)
        shift
    fi
    [[ -n $around ]] || exec unshare "${spaces[@]}" -- bash "$0" --inside "$@"
    "$around" stop
    unshare "${spaces[@]}" -- bash "$0" --inside "$@" || status=$?
    "$around" start
    exit $status
}

# netns_veth_pair A B: in the namespace this runs in, lo up and a veth pair
# A - B, both ends up with IPv6 off (so that the kernel sends no frames of its
# own on them). Returns once the kernel has the pair running: frames sent
# before that are dropped.
netns_veth_pair() {
    local end
    echo 1 >/proc/sys/net/ipv6/conf/default/disable_ipv6
    ip link set lo up
    ip link add name "$1" type veth peer name "$2"
    for end in "$1" "$2"; do
        echo 1 >"/proc/sys/net/ipv6/conf/$end/disable_ipv6"
        ip link set "$end" up
    done
    for _ in $(seq 100); do
        [[ $(cat "/sys/class/net/$2/operstate" 2>/dev/null || ip -o link show "$2") == *UP* ]] && break
        sleep 0.05
    done
}

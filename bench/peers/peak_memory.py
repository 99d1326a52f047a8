"""The peak resident size of the running peer, for the peers that report their memory."""


def peak_kb():
    """VmHWM of this process in kilobytes; -1 when it cannot be read."""
    with open("/proc/self/status") as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    return -1

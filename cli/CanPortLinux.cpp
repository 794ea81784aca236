// The bridge's CAN interface on Linux: a SocketCAN raw socket bound to one interface.
#include <linux/can.h>
#include <linux/can/raw.h>
#include <linux/sock_diag.h>
#include <net/if.h>
#include <net/if_arp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "cli/CanPort.h"
#include "cli/Cli.h"

namespace cli {

namespace {

constexpr int kTransmitTries = 50;  // 1 ms apart: a real interface whose queue is full gets 50 ms to take a frame

// Owns the socket and closes it, hence no copies: two would close the same descriptor. It expects
// a socket that OpenCanPort has already set up and bound.
class SocketCanPort : public CanPort {
public:
    explicit SocketCanPort(int socket) : socket_(socket) {}
    ~SocketCanPort() override { close(socket_); }
    SocketCanPort(const SocketCanPort&) = delete;
    SocketCanPort& operator=(const SocketCanPort&) = delete;

    Received Receive(int millis, PortFrame& frame) override {
        pollfd waiting{socket_, POLLIN, 0};
        const int ready = poll(&waiting, 1, millis);
        // Other poll errors fall through to recvmsg. So does an interface that goes down: poll
        // returns with an error flagged, recvmsg fails and the result is Failed.
        if (ready == 0 || (ready < 0 && errno == EINTR)) return Received::Nothing;
        // The larger layout serves both kinds: a classic frame has its identifier, length and data
        // at the same places, and the number of bytes read tells them apart, 16 against 72.
        canfd_frame in{};
        // The socket's count of the frames it dropped comes with each frame read (SO_RXQ_OVFL), as candump -d shows it.
        char control[CMSG_SPACE(sizeof(uint32_t))];
        iovec data{&in, sizeof in};
        msghdr message{};
        message.msg_iov = &data;
        message.msg_iovlen = 1;
        message.msg_control = control;
        message.msg_controllen = sizeof control;
        const ssize_t length = recvmsg(socket_, &message, 0);
        for (cmsghdr* c = CMSG_FIRSTHDR(&message); length >= 0 && c != nullptr; c = CMSG_NXTHDR(&message, c)) {
            if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SO_RXQ_OVFL) {
                uint32_t dropped = 0;
                std::memcpy(&dropped, CMSG_DATA(c), sizeof dropped);
                // The system reports a running total for the socket, so it replaces the old value;
                // adding would count earlier drops again.
                dropped_ = dropped;
            }
        }
        if (length < 0) return errno == EINTR || errno == EAGAIN ? Received::Nothing : Received::Failed;
        // Neither of the two layouts: passed over as if nothing had come, since the interface
        // itself still works.
        if (length != CAN_MTU && length != CANFD_MTU) return Received::Nothing;
        frame.fd = length == CANFD_MTU;
        frame.extended = (in.can_id & CAN_EFF_FLAG) != 0;
        frame.remote = (in.can_id & CAN_RTR_FLAG) != 0;
        // The flags share can_id with the identifier and are masked off. 0x80012345 has the
        // extended flag and gives 0x12345; the 11-bit mask would cut that to 0x345.
        frame.id = in.can_id & (frame.extended ? CAN_EFF_MASK : CAN_SFF_MASK);
        // The limit keeps the copy inside both 64-byte arrays. Bytes past the length are left as
        // the caller had them, so a fresh PortFrame has zeros there.
        frame.length = std::min<uint8_t>(in.len, frame.fd ? CANFD_MAX_DLEN : CAN_MAX_DLEN);
        std::copy(in.data, in.data + frame.length, frame.data.begin());
        return Received::Frame;
    }

    // Writes classic data frames only: extended, remote and fd are not looked at, so the caller
    // passes an 11-bit identifier and at most 8 bytes, as the bridge does.
    bool Transmit(const PortFrame& frame) override {
        can_frame out{};
        out.can_id = frame.id;
        out.len = std::min<uint8_t>(frame.length, CAN_MAX_DLEN);
        std::copy(frame.data.begin(), frame.data.begin() + out.len, out.data);
        for (int attempt = 0; attempt < kTransmitTries; ++attempt) {
            if (write(socket_, &out, CAN_MTU) == CAN_MTU) return true;
            // Only a full queue or an interrupted call is worth another try; an interface that is
            // down, for one, is reported at once.
            if (errno != ENOBUFS && errno != EAGAIN && errno != EINTR) return false;
            pollfd room{socket_, POLLOUT, 0};
            poll(&room, 1, 1);
        }
        return false;
    }

    uint64_t Dropped() const override {
        // The count that comes with a frame misses what was dropped after the last frame read; the socket's own
        // count (SO_MEMINFO) does not.
        uint32_t info[SK_MEMINFO_VARS] = {};
        socklen_t size = sizeof info;
        // The kernel sets size to what it filled in. If that stops short of the drop counter, the
        // entry is only the zero it started as, so the count from the last frame is used.
        if (getsockopt(socket_, SOL_SOCKET, SO_MEMINFO, info, &size) != 0 || size <= SK_MEMINFO_DROPS * sizeof *info) {
            return dropped_;
        }
        // Both are totals for the same socket, so the larger is the newer one; their sum would
        // count drops twice.
        return std::max<uint64_t>(dropped_, info[SK_MEMINFO_DROPS]);
    }

private:
    int socket_;
    uint64_t dropped_ = 0;
};

PortOpening Refused(int status, const std::string& why) { return {nullptr, status, why}; }

// Text for the messages; nothing here runs these commands.
std::string Commands(const std::string& name) {
    return "'sudo modprobe vcan && sudo ip link add dev " + name + " type vcan && sudo ip link set " + name + " up'";
}

}  // namespace

PortOpening OpenCanPort(const std::string& name) {
    // The name and its ending zero must fit in IFNAMSIZ (16) bytes, so 15 characters are the most.
    // A longer name gets 0, the same as one if_nametoindex does not find, and shares its message.
    const unsigned index = name.size() < IFNAMSIZ ? if_nametoindex(name.c_str()) : 0;
    if (index == 0) {
        return Refused(kUsage, "there is no network interface '" + name + "': make a virtual one with " +
                                   Commands(name) + ", or name a CAN interface (ip -brief link show type can)");
    }
    const int s = socket(PF_CAN, SOCK_RAW | SOCK_CLOEXEC, CAN_RAW);
    if (s < 0) {
        if (errno == EACCES || errno == EPERM) {
            return Refused(kNoAdapter, "opening a CAN socket was refused (" + std::string(std::strerror(errno)) +
                                           "): run it with the CAP_NET_RAW capability");
        }
        return Refused(kNoAdapter, "this kernel has no SocketCAN raw sockets (" + std::string(std::strerror(errno)) +
                                       "): 'sudo modprobe can-raw'");
    }
    ifreq request{};
    // The structure starts zeroed and at most 15 characters are copied, so the name stays
    // terminated.
    std::strncpy(request.ifr_name, name.c_str(), IFNAMSIZ - 1);
    // If the query itself fails, the check is skipped and bind has the last word. From here on
    // each refusal must close the socket, as no port owns it yet.
    if (ioctl(s, SIOCGIFHWADDR, &request) == 0 && request.ifr_hwaddr.sa_family != ARPHRD_CAN) {
        close(s);
        return Refused(kUsage, name +
                                   " is not a CAN interface: name one (ip -brief link show type can), or make a "
                                   "virtual one with " +
                                   Commands("vcan0"));
    }
    // The same request serves again: the first query overwrote its address part, not the name.
    if (ioctl(s, SIOCGIFFLAGS, &request) == 0 && (request.ifr_flags & IFF_UP) == 0) {
        close(s);
        return Refused(kUsage, name + " is down: 'sudo ip link set " + name + " up'");
    }
    const int on = 1, off = 0;
    // Set before bind, so that they already hold for the first frame that arrives.
    setsockopt(s, SOL_CAN_RAW, CAN_RAW_FD_FRAMES, &on, sizeof on);  // to see CAN FD frames, and count them skipped
    setsockopt(s, SOL_CAN_RAW, CAN_RAW_RECV_OWN_MSGS, &off, sizeof off);  // what the bridge writes never comes back
    setsockopt(s, SOL_SOCKET, SO_RXQ_OVFL, &on, sizeof on);               // and what the system drops is counted
    sockaddr_can address{};
    address.can_family = AF_CAN;
    address.can_ifindex = static_cast<int>(index);
    if (bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        // Copied before close, which may change errno.
        const std::string why = std::strerror(errno);
        close(s);
        return Refused(kNoAdapter, "cannot join " + name + ": " + why);
    }
    // From here the port owns the socket and closes it when it is destroyed.
    return {std::make_unique<SocketCanPort>(s), kDone, ""};
}

}  // namespace cli

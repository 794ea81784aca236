// An in-process stand-in for the USB CAN adapter: the hid_* calls of the program land here.
#pragma once

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace sim {

/// What an enumeration of the adapter's vendor and product finds.
enum class Enumeration {
    Present,              ///< one entry, interface 0
    Absent,               ///< no entry
    InterfaceZeroSecond,  ///< interface 1 listed first, interface 0 second
    NoInterfaceZero,      ///< interfaces 1 and 2 only
    CannotOpen,           ///< interface 0 listed, but opening it fails (held by another program)
    InitFails,            ///< the HID library cannot be initialised
};

/// How the adapter's hidraw node takes output reports sent as HID Output reports (the control pipe).
enum class OutputNode {
    Takes,       ///< a kernel that knows the request
    Refuses,     ///< an older kernel: the request is unknown
    CannotOpen,  ///< no access to the node
};

struct Identity {
    std::wstring manufacturer = L"Korvane";
    std::wstring product = L"Mirelo CAN-USB";
    std::wstring serial = L"000123";
};

/// A CAN frame on the virtual bus.
struct BusFrame {
    uint16_t id = 0;
    std::array<uint8_t, 8> data{};
};

using Report = std::vector<uint8_t>;

class VirtualAdapter {
public:
    static constexpr size_t kQueueCapacity = 63;  // hidraw keeps this many reports waiting, then drops new ones
    static constexpr uint16_t kVendorId = 0x04D8;
    static constexpr uint16_t kProductId = 0xEC86;

    static VirtualAdapter& Instance();

    /// Plugged in, found as one interface-0 entry, default identity, empty queue and log, clock at 0.
    void Reset();

    // --- test controls ---
    void SetEnumeration(Enumeration e);
    void SetOutputNode(OutputNode node);
    void SetIdentity(const Identity& identity);
    Identity identity() const;
    /// Pulls the plug: open handles fail every write from now on, and every read once the reports that arrived
    /// before are read; nothing is enumerated.
    void Unplug();
    /// Plugs the adapter in again; handles opened before stay dead, as with a real device.
    void Plug();
    /// Sets the adapter's microsecond clock; reports received afterwards carry it.
    void SetClock(uint32_t micros);
    void AdvanceClock(uint32_t micros);
    /// Uses a live clock instead of the manual one (the demo program).
    void UseClockSource(std::function<uint32_t()> source);
    /// The time by which paced delivery and feeds at a rate fall due: the steady clock, unless a test sets a time
    /// of its own (then without the background reader, whose waits keep the steady clock).
    void UseTime(std::function<std::chrono::steady_clock::time_point()> time);

    /// A frame arrives from the bus, stamped with the adapter clock. False when the queue was full and it was dropped.
    bool Receive(const BusFrame& frame);
    /// A frame with a given timestamp.
    bool ReceiveAt(const BusFrame& frame, uint32_t timestamp);
    /// Any input report as it stands, also one of another length than 15 bytes.
    bool ReceiveRaw(const Report& report);
    /// A frame with a given timestamp, once the queue has room for it: frames fed this way come at the pace the
    /// program takes them, so none is dropped however its threads are scheduled. False, with nothing queued, when
    /// the queue is still full at give_up or the adapter is unplugged.
    bool ReceiveWhenRoom(const BusFrame& frame, uint32_t timestamp, std::chrono::steady_clock::time_point give_up);

    /// Frames from the bus at a steady rate, as the kernel queues them whatever the program's threads are doing:
    /// frame n is due n / rate seconds after the start and stamped with that time. Each read first queues every
    /// frame due by then, in order, dropping those that find the queue full, exactly as if each had been queued
    /// at its time (nothing leaves the queue between two reads).
    void FeedAtRate(double frames_per_second, std::function<BusFrame(uint64_t n)> frame);
    /// Queues what is due now and ends the feed; the number of frames fed, dropped ones included.
    uint64_t StopFeeding();

    /// Hands reports to the host as a real adapter does, at most one each millisecond (USB full speed polls its
    /// endpoint once a millisecond): reports that arrive faster, such as the answers of many modules to one
    /// discovery request, wait in the adapter in order and reach the queue one by one. Receive then returns true:
    /// whether the queue has room is decided when a report is handed over. Off after Reset, so that a test's
    /// reports are in the queue at once.
    void PaceDelivery(bool paced);
    /// Paced reports that find the queue full wait in the adapter, in order, instead of being dropped: a burst then
    /// arrives whole at the pace its reader takes it. Off after Reset.
    void HoldWhileQueueFull(bool hold);
    /// While stalled, a read that may wait (the background reader's) waits and takes nothing, however much is
    /// queued: a reader thread the system does not run. Off after Reset.
    void StallWaitingReads(bool stalled);
    /// Stalls the reads that may wait for this long from now, then lets them go on by themselves: a reader thread
    /// the system does not run for a while, with no thread of the test's to end the stall. Off after Reset.
    void StallWaitingReadsFor(std::chrono::milliseconds stall);

    /// Runs once, right after the next handle is opened: frames that a test wants the program to read must arrive
    /// from then on, as hidraw delivers nothing that came before an open.
    void WhenOpened(std::function<void()> action);
    /// Something on the bus that hears every frame the adapter transmits (a virtual module).
    using Listener = std::function<void(const BusFrame&)>;
    void AddListener(Listener listener);
    void ClearListeners();

    // --- inspection ---
    std::vector<Report> OutputReports() const;
    /// The frames transmitted on the bus, in order.
    std::vector<BusFrame> SentFrames() const;
    void ClearOutputLog();
    size_t WaitingReports() const;
    /// Paced reports the adapter still holds for the host (those due by now are handed over first).
    size_t ReportsInAdapter();
    size_t DroppedReports() const;
    size_t OpenHandles() const;
    std::string LastOpenedPath() const;
    bool NonBlocking() const;
    /// Output reports that arrived as interrupt transfers (hid_write), and as Output reports on the control pipe.
    size_t InterruptWrites() const;
    size_t ControlTransfers() const;
    size_t OpenNodes() const;

    // --- the hid_* side (called from the hid_* functions) ---
    int Init();
    struct Entry {
        std::string path;
        int interface_number;
    };
    std::vector<Entry> Enumerate(uint16_t vendor, uint16_t product) const;
    int Open(const std::string& path);  // a handle number, or -1
    void Close(int handle);
    int Read(int handle, uint8_t* buffer, size_t length);
    /// Read, waiting up to millis for a report to arrive.
    int ReadWaiting(int handle, uint8_t* buffer, size_t length, int millis);
    int Write(int handle, const uint8_t* data, size_t length);
    int SetNonBlocking(int handle, int nonblock);
    // --- the hidraw node side (output reports as HID Output reports) ---
    int OpenNode(const std::string& path);
    int SendOutputReport(int node, const uint8_t* data, size_t length);
    void CloseNode(int node);
    enum class Text { Manufacturer, Product, Serial };
    int ReadString(int handle, Text which, wchar_t* target, size_t max_chars) const;

private:
    bool Alive(int handle) const;
    bool QueueLocked(const Report& report);
    int Transmit(const uint8_t* data, size_t length, size_t& counter);
    bool IsInterfacePath(const std::string& path) const;
    uint32_t NowLocked() const;
    std::chrono::steady_clock::time_point TimeLocked() const;
    void FeedDueLocked();
    bool HandOverLocked(const Report& report);
    void HandOverDueLocked();
    std::chrono::steady_clock::time_point NextWakeLocked(std::chrono::steady_clock::time_point deadline) const;

    mutable std::recursive_mutex mutex_;
    std::condition_variable_any arrived_;
    std::condition_variable_any taken_;  ///< a report left the queue
    Enumeration enumeration_ = Enumeration::Present;
    Identity identity_;
    bool plugged_ = true;
    int plug_generation_ = 0;
    int unplugged_generation_ = -1;
    std::vector<int> open_handles_;  // generation of each handle, -1 when closed
    std::vector<int> open_nodes_;    // the same for the hidraw nodes
    OutputNode output_node_ = OutputNode::Takes;
    size_t interrupt_writes_ = 0;
    size_t control_transfers_ = 0;
    std::deque<Report> queue_;
    size_t dropped_ = 0;
    std::vector<Report> output_log_;
    std::vector<Listener> listeners_;
    std::function<void()> when_opened_;
    uint32_t clock_ = 0;
    std::function<uint32_t()> clock_source_;
    std::function<std::chrono::steady_clock::time_point()> time_;
    struct Feed {
        std::chrono::steady_clock::time_point start;
        std::chrono::duration<double> period{};
        uint32_t start_stamp = 0;
        uint64_t fed = 0;
        std::function<BusFrame(uint64_t)> frame;
        std::chrono::steady_clock::time_point Due(uint64_t n) const {
            return start +
                   std::chrono::duration_cast<std::chrono::steady_clock::duration>(period * static_cast<double>(n));
        }
    };
    std::optional<Feed> feed_;
    bool paced_ = false;
    bool hold_while_full_ = false;
    bool waiting_reads_stalled_ = false;
    std::chrono::steady_clock::time_point waiting_reads_stalled_until_{};
    /// Reports in the adapter, each with the time it is handed to the host; the next free handover.
    std::deque<std::pair<std::chrono::steady_clock::time_point, Report>> in_adapter_;
    std::chrono::steady_clock::time_point next_handover_{};
    std::string last_opened_path_;
    bool nonblocking_ = false;
};

}  // namespace sim

/*
 * Plays a USB HID adapter in memory: frames from the bus become 15-byte input reports in a queue
 * that reads empty, and reports written by the program go to the listeners as bus frames. With
 * pacing on, reports first wait in in_adapter_ for their time. No thread runs here, so the rate
 * feed and paced reports move on only inside calls such as Read. Handles and nodes remember the
 * plug generation they were opened in, so an unplug ends them. One mutex guards the shared state;
 * nested calls lock it again on the same thread, so it must be recursive, and names ending in
 * Locked expect it held.
 */
#include "sim/VirtualAdapter.h"

#include <algorithm>
#include <chrono>

namespace sim {

namespace {
constexpr size_t kReportSize = 15;
constexpr const char* kInterface0Path = "virtual-mirelo:if0";
constexpr const char* kInterface1Path = "virtual-mirelo:if1";
constexpr const char* kInterface2Path = "virtual-mirelo:if2";
}  // namespace

VirtualAdapter& VirtualAdapter::Instance() {
    static VirtualAdapter adapter;
    return adapter;
}

// Raising the plug generation ends the handles and nodes opened before. Their slots stay in place,
// so an old number is not given out again, and OpenHandles still counts them until they are
// closed.
void VirtualAdapter::Reset() {
    std::lock_guard lock(mutex_);
    enumeration_ = Enumeration::Present;
    identity_ = Identity{};
    plugged_ = true;
    ++plug_generation_;
    queue_.clear();
    dropped_ = 0;
    feed_.reset();
    paced_ = false;
    hold_while_full_ = false;
    waiting_reads_stalled_ = false;
    waiting_reads_stalled_until_ = {};
    in_adapter_.clear();
    output_log_.clear();
    listeners_.clear();
    clock_ = 0;
    clock_source_ = nullptr;
    time_ = nullptr;
    next_handover_ = {};
    last_opened_path_.clear();
    nonblocking_ = false;
    output_node_ = OutputNode::Takes;
    interrupt_writes_ = control_transfers_ = 0;
    arrived_.notify_all();  // a stalled reader goes on
}

void VirtualAdapter::SetEnumeration(Enumeration e) {
    std::lock_guard lock(mutex_);
    enumeration_ = e;
}

void VirtualAdapter::SetOutputNode(OutputNode node) {
    std::lock_guard lock(mutex_);
    output_node_ = node;
}

Identity VirtualAdapter::identity() const {
    std::lock_guard lock(mutex_);
    return identity_;
}

void VirtualAdapter::SetIdentity(const Identity& identity) {
    std::lock_guard lock(mutex_);
    identity_ = identity;
}

void VirtualAdapter::Unplug() {
    std::lock_guard lock(mutex_);
    plugged_ = false;
    // Saved before the generation goes up: Read uses it to recognise handles that were open when
    // the plug was pulled. A handle of generation 5 can still read the queue while the current
    // generation is already 6.
    unplugged_generation_ = plug_generation_;
    ++plug_generation_;
    // Reports the adapter had not yet handed over are lost, while those in queue_ stay for Read.
    // Both conditions are notified, so that waiting readers and ReceiveWhenRoom see the unplug at
    // once.
    in_adapter_.clear();
    arrived_.notify_all();
    taken_.notify_all();
}

// The generation is not raised here because Unplug has done so; handles from before stay dead and
// the program has to open again. What was left in the queue goes too.
void VirtualAdapter::Plug() {
    std::lock_guard lock(mutex_);
    plugged_ = true;
    queue_.clear();
    in_adapter_.clear();
}

void VirtualAdapter::SetClock(uint32_t micros) {
    std::lock_guard lock(mutex_);
    clock_ = micros;
}

void VirtualAdapter::AdvanceClock(uint32_t micros) {
    std::lock_guard lock(mutex_);
    clock_ += micros;
}

void VirtualAdapter::UseClockSource(std::function<uint32_t()> source) {
    std::lock_guard lock(mutex_);
    clock_source_ = std::move(source);
}

// A clock source takes precedence over clock_, so SetClock and AdvanceClock have no visible effect
// while one is set. The source runs with the mutex held. This clock gives only timestamps;
// TimeLocked decides when things are due.
uint32_t VirtualAdapter::NowLocked() const { return clock_source_ ? clock_source_() : clock_; }

void VirtualAdapter::UseTime(std::function<std::chrono::steady_clock::time_point()> time) {
    std::lock_guard lock(mutex_);
    time_ = std::move(time);
}

std::chrono::steady_clock::time_point VirtualAdapter::TimeLocked() const {
    return time_ ? time_() : std::chrono::steady_clock::now();
}

// The rate must be above zero, since the interval is its reciprocal: 500 frames per second gives 2
// ms. The present time and timestamp are kept together as the base from which later frames are
// stamped. A feed already running is replaced.
void VirtualAdapter::FeedAtRate(double frames_per_second, std::function<BusFrame(uint64_t)> frame) {
    std::lock_guard lock(mutex_);
    feed_ =
        Feed{TimeLocked(), std::chrono::duration<double>(1.0 / frames_per_second), NowLocked(), 0, std::move(frame)};
}

uint64_t VirtualAdapter::StopFeeding() {
    std::lock_guard lock(mutex_);
    // Frames already due are delivered first, so the count returned covers everything up to this
    // moment.
    FeedDueLocked();
    const uint64_t fed = feed_ ? feed_->fed : 0;
    feed_.reset();
    return fed;
}

// Catches up on every frame due since the last call. Each is stamped with the time it was due, not
// the time of this call: one due 250 ms after the start gets start_stamp + 250000, however late
// the reader comes. A frame refused by a full queue or an unplugged adapter still counts as fed.
// The frame function runs with the mutex held.
void VirtualAdapter::FeedDueLocked() {
    if (!feed_) return;
    const auto now = TimeLocked();
    for (auto due = feed_->Due(feed_->fed); due <= now; due = feed_->Due(++feed_->fed)) {
        const auto since_start = std::chrono::duration_cast<std::chrono::microseconds>(due - feed_->start).count();
        ReceiveAt(feed_->frame(feed_->fed), feed_->start_stamp + static_cast<uint32_t>(since_start));
    }
}

bool VirtualAdapter::Receive(const BusFrame& frame) {
    std::lock_guard lock(mutex_);
    return ReceiveAt(frame, NowLocked());
}

bool VirtualAdapter::ReceiveAt(const BusFrame& frame, uint32_t timestamp) {
    // Input report: report ID, identifier high and low, eight data bytes, big-endian microsecond timestamp.
    Report report(kReportSize);
    report[0] = 1;
    // Identifier 0x123 becomes 0x01, 0x23; below, a timestamp of 1000000 (0x000F4240) becomes 00
    // 0F 42 40.
    report[1] = static_cast<uint8_t>(frame.id >> 8);
    report[2] = static_cast<uint8_t>(frame.id);
    std::copy(frame.data.begin(), frame.data.end(), report.begin() + 3);
    report[11] = static_cast<uint8_t>(timestamp >> 24);
    report[12] = static_cast<uint8_t>(timestamp >> 16);
    report[13] = static_cast<uint8_t>(timestamp >> 8);
    report[14] = static_cast<uint8_t>(timestamp);
    std::lock_guard lock(mutex_);
    return QueueLocked(report);
}

// Waits until a read makes room instead of letting the report be dropped; false when give_up
// passes first or the adapter is unplugged. The mutex stays held from the check to the queueing,
// so no other thread can take the place. The caller must not hold the mutex already, since the
// wait releases only one level of it.
bool VirtualAdapter::ReceiveWhenRoom(const BusFrame& frame, uint32_t timestamp,
                                     std::chrono::steady_clock::time_point give_up) {
    std::unique_lock lock(mutex_);
    const bool room = taken_.wait_until(lock, give_up, [this] { return queue_.size() < kQueueCapacity || !plugged_; });
    return room && plugged_ && ReceiveAt(frame, timestamp);
}

bool VirtualAdapter::ReceiveRaw(const Report& report) {
    std::lock_guard lock(mutex_);
    return QueueLocked(report);
}

void VirtualAdapter::PaceDelivery(bool paced) {
    std::lock_guard lock(mutex_);
    paced_ = paced;
}

void VirtualAdapter::HoldWhileQueueFull(bool hold) {
    std::lock_guard lock(mutex_);
    hold_while_full_ = hold;
}

void VirtualAdapter::StallWaitingReads(bool stalled) {
    std::lock_guard lock(mutex_);
    waiting_reads_stalled_ = stalled;
    arrived_.notify_all();
}

// Measured on the real steady clock, even when UseTime has set another. Nobody is woken, so a
// reader already waiting notices the stall when it next wakes.
void VirtualAdapter::StallWaitingReadsFor(std::chrono::milliseconds stall) {
    std::lock_guard lock(mutex_);
    waiting_reads_stalled_until_ = std::chrono::steady_clock::now() + stall;
}

bool VirtualAdapter::QueueLocked(const Report& report) {
    if (!plugged_) return false;
    if (!paced_) return HandOverLocked(report);
    const auto now = TimeLocked();
    // Hand-overs are at least 1 ms apart. Three reports arriving together at 0 ms are due at 0, 1
    // and 2 ms; one arriving at 10 ms after that is due at once.
    const auto at = std::max(now, next_handover_);
    next_handover_ = at + std::chrono::milliseconds(1);
    in_adapter_.emplace_back(at, report);
    HandOverDueLocked();
    arrived_.notify_all();  // a reader waiting for later wakes for this report's time
    // True means only that the adapter accepted the report. It may still be dropped, and counted
    // in dropped_, if the queue is full when its time comes.
    return true;
}

void VirtualAdapter::HandOverDueLocked() {
    const auto now = TimeLocked();
    while (!in_adapter_.empty() && in_adapter_.front().first <= now) {
        // With holding on, a due report stays at the front, and those behind it keep their order,
        // until a read makes room. Otherwise HandOverLocked drops it and it is removed all the
        // same.
        if (hold_while_full_ && queue_.size() >= kQueueCapacity) return;
        HandOverLocked(in_adapter_.front().second);
        in_adapter_.pop_front();
    }
}

// The earliest moment at which a waiting reader could have something to do: its deadline, the next
// fed frame or the next paced report. As nothing runs in the background, the reader must wake
// itself for these.
std::chrono::steady_clock::time_point VirtualAdapter::NextWakeLocked(
    std::chrono::steady_clock::time_point deadline) const {
    if (feed_) deadline = std::min(deadline, feed_->Due(feed_->fed));
    if (!in_adapter_.empty()) deadline = std::min(deadline, in_adapter_.front().first);
    return deadline;
}

bool VirtualAdapter::HandOverLocked(const Report& report) {
    if (queue_.size() >= kQueueCapacity) {
        ++dropped_;
        return false;
    }
    queue_.push_back(report);
    arrived_.notify_all();
    return true;
}

void VirtualAdapter::AddListener(Listener listener) {
    std::lock_guard lock(mutex_);
    listeners_.push_back(std::move(listener));
}

void VirtualAdapter::ClearListeners() {
    std::lock_guard lock(mutex_);
    listeners_.clear();
}

std::vector<Report> VirtualAdapter::OutputReports() const {
    std::lock_guard lock(mutex_);
    return output_log_;
}

std::vector<BusFrame> VirtualAdapter::SentFrames() const {
    std::vector<BusFrame> frames;
    for (const Report& r : OutputReports()) {
        // Reports of another length are left out, as they hold no complete frame. The copy below
        // takes bytes 3-10, the eight data bytes.
        if (r.size() != kReportSize) continue;
        BusFrame f;
        f.id = static_cast<uint16_t>(r[1] << 8 | r[2]);
        std::copy(r.begin() + 3, r.begin() + 11, f.data.begin());
        frames.push_back(f);
    }
    return frames;
}

void VirtualAdapter::ClearOutputLog() {
    std::lock_guard lock(mutex_);
    output_log_.clear();
}

size_t VirtualAdapter::WaitingReports() const {
    std::lock_guard lock(mutex_);
    return queue_.size();
}

// Hands over what is due before counting, which is why it is not const; WaitingReports counts the
// queue as it stands.
size_t VirtualAdapter::ReportsInAdapter() {
    std::lock_guard lock(mutex_);
    HandOverDueLocked();
    return in_adapter_.size();
}

size_t VirtualAdapter::DroppedReports() const {
    std::lock_guard lock(mutex_);
    return dropped_;
}

size_t VirtualAdapter::OpenHandles() const {
    std::lock_guard lock(mutex_);
    return static_cast<size_t>(std::count_if(open_handles_.begin(), open_handles_.end(), [](int g) { return g >= 0; }));
}

std::string VirtualAdapter::LastOpenedPath() const {
    std::lock_guard lock(mutex_);
    return last_opened_path_;
}

bool VirtualAdapter::NonBlocking() const {
    std::lock_guard lock(mutex_);
    return nonblocking_;
}

int VirtualAdapter::Init() {
    std::lock_guard lock(mutex_);
    return enumeration_ == Enumeration::InitFails ? -1 : 0;
}

std::vector<VirtualAdapter::Entry> VirtualAdapter::Enumerate(uint16_t vendor, uint16_t product) const {
    std::lock_guard lock(mutex_);
    // Zero matches any vendor or product, as in hidapi.
    const bool matches = (vendor == 0 || vendor == kVendorId) && (product == 0 || product == kProductId);
    if (!plugged_ || !matches) return {};
    switch (enumeration_) {
        case Enumeration::Present:
        // CannotOpen lists the adapter just as Present does; the difference shows only in Open.
        case Enumeration::CannotOpen: return {{kInterface0Path, 0}};
        case Enumeration::InterfaceZeroSecond: return {{kInterface1Path, 1}, {kInterface0Path, 0}};
        case Enumeration::NoInterfaceZero: return {{kInterface1Path, 1}, {kInterface2Path, 2}};
        case Enumeration::Absent:
        case Enumeration::InitFails: return {};
    }
    return {};
}

bool VirtualAdapter::IsInterfacePath(const std::string& path) const {
    return path == kInterface0Path || path == kInterface1Path || path == kInterface2Path;
}

void VirtualAdapter::WhenOpened(std::function<void()> action) {
    std::lock_guard lock(mutex_);
    when_opened_ = std::move(action);
}

int VirtualAdapter::Open(const std::string& path) {
    std::lock_guard lock(mutex_);
    // Recorded before the checks, so a failed attempt shows up in LastOpenedPath as well.
    last_opened_path_ = path;
    if (!plugged_ || enumeration_ == Enumeration::CannotOpen || enumeration_ == Enumeration::Absent) return -1;
    if (!IsInterfacePath(path)) return -1;
    // hidraw queues reports for each open file: what came before the open never arrives. usbhid's ~50 ms of dropped
    // input after an open lie inside the open call itself, so to the caller they are part of "before".
    queue_.clear();
    in_adapter_.clear();
    open_handles_.push_back(plug_generation_);
    if (auto action = std::move(when_opened_)) {
        // A moved-from function has no specified state, so it is emptied explicitly to make the
        // action run once. It runs after the queue was cleared and the handle added, so reports it
        // queues can be read from this handle.
        when_opened_ = nullptr;
        action();
    }
    return static_cast<int>(open_handles_.size()) - 1;
}

void VirtualAdapter::Close(int handle) {
    std::lock_guard lock(mutex_);
    // The slot is marked, not erased, because handles are indexes into the vector: erasing one
    // would renumber those after it.
    if (handle >= 0 && handle < static_cast<int>(open_handles_.size())) open_handles_[handle] = -1;
}

bool VirtualAdapter::Alive(int handle) const {
    return plugged_ && handle >= 0 && handle < static_cast<int>(open_handles_.size()) &&
           open_handles_[handle] == plug_generation_;
}

int VirtualAdapter::Read(int handle, uint8_t* buffer, size_t length) {
    std::lock_guard lock(mutex_);
    FeedDueLocked();
    HandOverDueLocked();
    // As hidraw: what arrived before the plug was pulled can still be read from a handle opened before, then
    // every read fails.
    const bool readable_after_unplug = !plugged_ && handle >= 0 && handle < static_cast<int>(open_handles_.size()) &&
                                       open_handles_[handle] == unplugged_generation_ && !queue_.empty();
    if (!Alive(handle) && !readable_after_unplug) return -1;
    if (queue_.empty()) return 0;
    Report report = std::move(queue_.front());
    queue_.pop_front();
    taken_.notify_all();
    // A buffer shorter than the report gets its beginning; the rest is gone, as the report has
    // already left the queue.
    size_t n = std::min(length, report.size());
    std::copy(report.begin(), report.begin() + static_cast<long>(n), buffer);
    return static_cast<int>(n);
}

// Waits for a report until the deadline, then leaves the result to Read: its length, 0 when
// nothing came, or -1 for a dead handle. The stall checks come before the deadline check, so a
// stall can hold the call beyond millis, even when reports are waiting.
int VirtualAdapter::ReadWaiting(int handle, uint8_t* buffer, size_t length, int millis) {
    std::unique_lock lock(mutex_);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(millis);
    while (true) {
        if (waiting_reads_stalled_) {
            arrived_.wait(lock);
            continue;
        }
        if (std::chrono::steady_clock::now() < waiting_reads_stalled_until_) {
            arrived_.wait_until(lock, waiting_reads_stalled_until_);
            continue;
        }
        FeedDueLocked();
        HandOverDueLocked();
        if (!queue_.empty() || !Alive(handle) || std::chrono::steady_clock::now() >= deadline) break;
        arrived_.wait_until(lock, NextWakeLocked(deadline));
    }
    return Read(handle, buffer, length);
}

int VirtualAdapter::Write(int handle, const uint8_t* data, size_t length) {
    {
        std::lock_guard lock(mutex_);
        if (!Alive(handle)) return -1;
    }
    // The mutex is released before this call, so that listeners do not run under it. The counter
    // is passed by reference and raised inside Transmit, under its own lock.
    return Transmit(data, length, interrupt_writes_);
}

int VirtualAdapter::OpenNode(const std::string& path) {
    std::lock_guard lock(mutex_);
    if (!plugged_ || output_node_ == OutputNode::CannotOpen || !IsInterfacePath(path)) return -1;
    open_nodes_.push_back(plug_generation_);
    return static_cast<int>(open_nodes_.size()) - 1;
}

int VirtualAdapter::SendOutputReport(int node, const uint8_t* data, size_t length) {
    {
        std::lock_guard lock(mutex_);
        const bool alive = plugged_ && node >= 0 && node < static_cast<int>(open_nodes_.size()) &&
                           open_nodes_[node] == plug_generation_;
        // A refused report returns before Transmit, so it is neither counted nor logged.
        if (!alive || output_node_ == OutputNode::Refuses) return -1;
    }
    return Transmit(data, length, control_transfers_);
}

void VirtualAdapter::CloseNode(int node) {
    std::lock_guard lock(mutex_);
    if (node >= 0 && node < static_cast<int>(open_nodes_.size())) open_nodes_[node] = -1;
}

size_t VirtualAdapter::InterruptWrites() const {
    std::lock_guard lock(mutex_);
    return interrupt_writes_;
}

size_t VirtualAdapter::ControlTransfers() const {
    std::lock_guard lock(mutex_);
    return control_transfers_;
}

size_t VirtualAdapter::OpenNodes() const {
    std::lock_guard lock(mutex_);
    return static_cast<size_t>(std::count_if(open_nodes_.begin(), open_nodes_.end(), [](int g) { return g >= 0; }));
}

// The report reaches the bus, whichever way it was sent.
int VirtualAdapter::Transmit(const uint8_t* data, size_t length, size_t& counter) {
    std::vector<Listener> listeners;
    BusFrame frame;
    {
        std::lock_guard lock(mutex_);
        ++counter;
        output_log_.emplace_back(data, data + length);
        // Other lengths or report IDs are counted and logged but reach no listener, and the caller
        // still sees success. Testing the length first keeps data[0] from being read when the
        // report is empty.
        if (length != kReportSize || data[0] != 1) return static_cast<int>(length);
        frame.id = static_cast<uint16_t>(data[1] << 8 | data[2]);
        std::copy(data + 3, data + 11, frame.data.begin());
        listeners = listeners_;
    }
    // Called on a copy and without the mutex, so a listener may answer with Receive or change the
    // listener list without disturbing this loop.
    for (auto& listener : listeners) listener(frame);
    return static_cast<int>(length);
}

int VirtualAdapter::SetNonBlocking(int handle, int nonblock) {
    std::lock_guard lock(mutex_);
    if (!Alive(handle)) return -1;
    // Only recorded for NonBlocking to report; Read returns at once either way.
    nonblocking_ = nonblock != 0;
    return 0;
}

int VirtualAdapter::ReadString(int handle, Text which, wchar_t* target, size_t max_chars) const {
    std::lock_guard lock(mutex_);
    // max_chars includes the terminator, so zero leaves no room even for that. With max_chars 4, a
    // five-character text is cut to three characters and the null.
    if (!Alive(handle) || max_chars == 0) return -1;
    const std::wstring& text = which == Text::Manufacturer ? identity_.manufacturer
                               : which == Text::Product    ? identity_.product
                                                           : identity_.serial;
    size_t n = std::min(text.size(), max_chars - 1);
    std::copy(text.begin(), text.begin() + static_cast<long>(n), target);
    target[n] = L'\0';
    return 0;
}

}  // namespace sim

/*
 * Shows the modules found on the bus and the requests sent to them as two virtual lists side by
 * side. Show copies both from the capture, together with its time. The lists hold no text of their
 * own: they call back into ModuleCell and RequestCell, which format a cell from those copies when
 * a row is drawn. The copies must therefore be in place before the lists are told their row
 * counts.
 */
#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "bus/CanLog.h"
#include "bus/Decoding.h"
#include "bus/NumberText.h"
#include "modules/ModuleState.h"
#include "ui/bus/Views.h"

ModulesView::ModulesView(wxWindow* parent) : wxPanel(parent) {
    scan_ = new wxButton(this, wxID_ANY, "Scan");
    scan_->SetToolTip("Send the discovery request: every module answers with its type, node-ID and CAN-ID");
    // The columns stand in the order of ModuleColumn, since their index is what ModuleCell
    // switches on; the second list follows RequestColumn likewise.
    modules_list_ =
        new VirtualList(this, {{"Type", 90}, {"Node", 50}, {"CAN-ID", 70}, {"Offset", 90}, {"Seen s ago", 90}},
                        [this](long row, long column) { return ModuleCell(row, column); });
    requests_list_ =
        new VirtualList(this, {{"Sent", 150}, {"Request", 70}, {"Node", 50}, {"Service", 70}, {"Answer", 200}},
                        [this](long row, long column) { return RequestCell(row, column); });
    modules_list_->SetName("Modules");
    requests_list_->SetName("Requests");
    auto* bar = new wxBoxSizer(wxHORIZONTAL);
    bar->Add(scan_, 0, wxRIGHT, 12);
    bar->Add(new wxStaticText(this, wxID_ANY, "Modules found, and the node-service requests seen (newest first)"), 0,
             wxALIGN_CENTER_VERTICAL);
    auto* lists = new wxBoxSizer(wxHORIZONTAL);
    lists->Add(modules_list_, 2, wxEXPAND | wxRIGHT, 4);
    lists->Add(requests_list_, 3, wxEXPAND);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(bar, 0, wxEXPAND | wxALL, 4);
    sizer->Add(lists, 1, wxEXPAND);
    SetSizer(sizer);
}

void ModulesView::Show(const modules::BusCapture& capture) {
    modules_ = capture.modules().modules();
    const auto& kept = capture.reader().stats().exchanges();
    // Copied from back to front, so row 0 is the exchange kept last.
    exchanges_.assign(kept.rbegin(), kept.rend());
    now_ = capture.now();
    modules_list_->SetItemCount(module_rows());
    requests_list_->SetItemCount(request_rows());
    // Redrawn even when the count is unchanged, because ages grow and new requests shift the rows.
    // With no rows the range is 0 to -1, which draws nothing.
    modules_list_->RefreshRows(0, module_rows() - 1);
    requests_list_->RefreshRows(0, request_rows() - 1);
    if (IsShownOnScreen()) {
        modules_list_->FitColumnsToShownRows();
        requests_list_->FitColumnsToShownRows();
    }
}

wxString ModulesView::ModuleCell(long row, long column) const {
    if (row < 0 || row >= module_rows()) return "";
    const modules::SeenModule& m = modules_[static_cast<size_t>(row)];
    switch (column) {
        case kType: return modules::CommandName(m.type);
        case kNode: return wxString::Format("%u", m.node);
        case kCanId: return bus::Hex(m.can_id, 3);
        // Three cases: a module that has not answered a scan, one that answered without an offset,
        // and one whose offset is known.
        case kOffset:
            if (!m.answered) return "not scanned";
            return m.offset ? wxString::Format("%u", *m.offset) : wxString("-");
        // Microseconds to seconds: now_ 12500000 and last_seen 10000000 give "2.5".
        case kSeen: return wxString::Format("%.1f", double(now_ - m.last_seen) / 1e6);
        default: return "";
    }
}

wxString ModulesView::RequestCell(long row, long column) const {
    if (row < 0 || row >= request_rows()) return "";
    const bus::Exchange& e = exchanges_[static_cast<size_t>(row)];
    switch (column) {
        case kSent: return bus::FormatTime(e.sent);
        case kRequest: return bus::Hex(e.request_id, 3);
        case kRequestNode: return wxString::Format("%u", e.node);
        case kService: return bus::ServiceName(e.service);
        // The order matters: a request given up on is told apart before a missing latency is read
        // as still waiting, and only then is the latency dereferenced. It is in microseconds, so
        // 12345 shows as "12.345 ms".
        case kAnswer:
            if (e.unanswered) return "never answered";
            if (!e.latency) return "waiting";
            return wxString::Format(e.late() ? "late: %.3f ms" : "%.3f ms", double(*e.latency) / 1000.0);
        default: return "";
    }
}

// The Analog page: module management, the 16 input sliders and Fetch.
#include <wx/panel.h>
#include <wx/slider.h>

#include "modules/ModuleState.h"
#include "ui/CompactStyle.h"
#include "ui/MireloFrame.h"
#include "ui/PageWidgets.h"

using namespace ui;

// Fills slot 3 of Modules. The parameter arrays are used from index 1, and one index ties a box to
// its SET and GET buttons: index 2 is the Threshold box with ID_BUTTON14 and ID_BUTTON41. A
// control put under another index would pair a value with the wrong button. All positions are
// fixed pixels within the page.
void MireloFrame::BuildAnalogPage(wxPanel* p) {
    p->SetBackgroundColour(wxColour(240, 240, 240));
    ModuleControls& m = Modules[3];
    Box(p, ID_STATICBOX8, "CAN - ID", {368, 16}, {88, 160})->SetMinSize(wxSize(88, 184));
    m.set_can = Button(p, ID_BUTTON9, "SET", {384, 136}, {56, 28});
    m.can_label = CanIdLabel(p, ID_STATICTEXT10, "7xx", {392, 40});
    m.can_spin = CanIdSpin(p, ID_SPINBUTTON5, {392, 80}, true);
    Box(p, ID_STATICBOX11, "Offset", {16, 16}, {152, 64});
    Box(p, ID_STATICBOX17, "Threshold", {16, 88}, {152, 64});
    Box(p, ID_STATICBOX18, "Slow Step", {16, 160}, {152, 64});
    Box(p, ID_STATICBOX19, "Fast Step", {16, 232}, {152, 64});
    m.parameter_box[1] = NumberBox(p, ID_TEXTCTRL8, {24, 40});
    m.parameter_box[2] = NumberBox(p, ID_TEXTCTRL9, {24, 112});
    m.parameter_box[3] = NumberBox(p, ID_TEXTCTRL10, {24, 184});
    m.parameter_box[4] = NumberBox(p, ID_TEXTCTRL11, {24, 256});
    m.set_parameter[1] = Button(p, ID_BUTTON13, "SET", {80, 40}, {40, 28});
    m.set_parameter[2] = Button(p, ID_BUTTON14, "SET", {80, 112}, {40, 28});
    m.set_parameter[3] = Button(p, ID_BUTTON15, "SET", {80, 184}, {40, 28});
    m.set_parameter[4] = Button(p, ID_BUTTON16, "SET", {80, 256}, {40, 28});
    Box(p, ID_STATICBOX23, "Node - ID", {192, 16}, {152, 64});
    m.node_box = NumberBox(p, ID_TEXTCTRL18, {208, 40});
    m.set_node = Button(p, ID_BUTTON26, "SET", {272, 40}, {56, 28});
    Box(p, ID_STATICBOX27, "Module", {368, 184}, {88, 88});
    m.find = FindButton(p, ID_BUTTON32, {384, 208}, {56, 47},
                        ArialFont(11, wxFONTWEIGHT_BOLD, wxFONTSTYLE_ITALIC, wxFONTFAMILY_SWISS));
    m.get_parameter[1] = Button(p, ID_BUTTON40, "GET", {128, 40}, {32, 28});
    m.get_parameter[2] = Button(p, ID_BUTTON41, "GET", {128, 112}, {32, 28});
    m.get_parameter[3] = Button(p, ID_BUTTON42, "GET", {128, 184}, {32, 28});
    m.get_parameter[4] = Button(p, ID_BUTTON43, "GET", {128, 256}, {32, 28});
    BuildAnalogSliders(p);
}

// The sliders are numbered from 1 on screen and in the handlers but stored from 0, so slider n is
// Sliders[n - 1]. BindAnalogPage and UpdateSlider both rely on this order.
void MireloFrame::BuildAnalogSliders(wxWindow* p) {
    // Holds addresses because the ids are variables; each is read when its slider is made. The
    // order of the table decides which id slider n gets.
    static const long* const kIds[modules::analog::kCount] = {
        &ID_SLIDER1, &ID_SLIDER2,  &ID_SLIDER3,  &ID_SLIDER4,  &ID_SLIDER5,  &ID_SLIDER6,  &ID_SLIDER7,  &ID_SLIDER8,
        &ID_SLIDER9, &ID_SLIDER10, &ID_SLIDER11, &ID_SLIDER12, &ID_SLIDER13, &ID_SLIDER14, &ID_SLIDER15, &ID_SLIDER16,
    };
    for (int n = 1; n <= modules::analog::kCount; ++n) {
        // Each slider is 16 pixels high and sits directly under the one before: slider 1 starts at
        // y = 96, slider 16 at 96 + 16 * 15 = 336 and ends at 352, just above the Fetch button at
        // 360. The range is 0 to kMaxValue, starting at 0.
        auto* slider = new wxSlider(p, *kIds[n - 1], 0, 0, modules::analog::kMaxValue, wxPoint(184, 96 + 16 * (n - 1)),
                                    wxSize(168, 16), 0);
        slider->SetThumbLength(10);
        ui::MakeCompact(slider);
        Sliders[n - 1] = slider;
    }
    Button51 = new wxButton(p, ID_BUTTON51, _("Fetch"), wxPoint(232, 360), wxDefaultSize, 0);
}

// Takes the number from 1 and passes the index from 0: slider 5 reads Sliders[4] and sends index
// 4. The value is read from the control, not from the event, so both bound scroll events can share
// this path.
void MireloFrame::MoveSlider(int number) {
    SendAnalogMessage(static_cast<uint8_t>(number - 1), static_cast<uint16_t>(Sliders[number - 1]->GetValue()));
}

// Without a sender for the analog module nothing is sent and the message counter does not move.
// Otherwise the frame carries the counter's value from before the increment, and the counter
// advances even if SendFrame then fails.
void MireloFrame::SendAnalogMessage(uint8_t index, uint16_t value) {
    const auto from = SenderOf(modules::kAnalog);
    if (!from) return;
    SendFrame(modules::analog::ValueFrame(*from, index, AnalogMessageCount++, value), kPanelFrame);
}

void MireloFrame::OnFetchAnalogValuesClick(wxCommandEvent&) {
    SendFrame(modules::analog::StateRequest(actual_nodeID_analog), kAwaitedRequest);
}

// Takes the message from can_msg and moves one slider. It leaves the sliders alone when there is
// no offset to decode with or when Decode finds no slider value in the message. The decoded number
// counts from 1, so number 16 moves Sliders[15].
void MireloFrame::UpdateSlider() {
    const auto offset = OffsetForDecoding(modules::kAnalog);
    if (!offset) return;
    if (const auto value = modules::analog::Decode(can_msg, *offset)) {
        Sliders[value->number - 1]->SetValue(value->value);  // raises no event: nothing is sent back
    }
}

// One handler for each slider, differing only in the number it passes on. That number must match
// the handler's place in the table of BindAnalogPage, or a slider would send another slider's
// value.
void MireloFrame::OnSlider1CmdScroll(wxScrollEvent&) { MoveSlider(1); }
void MireloFrame::OnSlider2CmdScroll(wxScrollEvent&) { MoveSlider(2); }
void MireloFrame::OnSlider3CmdScroll(wxScrollEvent&) { MoveSlider(3); }
void MireloFrame::OnSlider4CmdScroll(wxScrollEvent&) { MoveSlider(4); }
void MireloFrame::OnSlider5CmdScroll(wxScrollEvent&) { MoveSlider(5); }
void MireloFrame::OnSlider6CmdScroll(wxScrollEvent&) { MoveSlider(6); }
void MireloFrame::OnSlider7CmdScroll(wxScrollEvent&) { MoveSlider(7); }
void MireloFrame::OnSlider8CmdScroll(wxScrollEvent&) { MoveSlider(8); }
void MireloFrame::OnSlider9CmdScroll(wxScrollEvent&) { MoveSlider(9); }
void MireloFrame::OnSlider10CmdScroll(wxScrollEvent&) { MoveSlider(10); }
void MireloFrame::OnSlider11CmdScroll(wxScrollEvent&) { MoveSlider(11); }
void MireloFrame::OnSlider12CmdScroll(wxScrollEvent&) { MoveSlider(12); }
void MireloFrame::OnSlider13CmdScroll(wxScrollEvent&) { MoveSlider(13); }
void MireloFrame::OnSlider14CmdScroll(wxScrollEvent&) { MoveSlider(14); }
void MireloFrame::OnSlider15CmdScroll(wxScrollEvent&) { MoveSlider(15); }
void MireloFrame::OnSlider16CmdScroll(wxScrollEvent&) { MoveSlider(16); }

// Must run after BuildAnalogSliders, because it asks the slider objects for their ids. Entry i of
// the table belongs to Sliders[i], which is slider i + 1.
void MireloFrame::BindAnalogPage() {
    using ScrollHandler = void (MireloFrame::*)(wxScrollEvent&);
    static const ScrollHandler kSliders[16] = {
        &MireloFrame::OnSlider1CmdScroll,  &MireloFrame::OnSlider2CmdScroll,  &MireloFrame::OnSlider3CmdScroll,
        &MireloFrame::OnSlider4CmdScroll,  &MireloFrame::OnSlider5CmdScroll,  &MireloFrame::OnSlider6CmdScroll,
        &MireloFrame::OnSlider7CmdScroll,  &MireloFrame::OnSlider8CmdScroll,  &MireloFrame::OnSlider9CmdScroll,
        &MireloFrame::OnSlider10CmdScroll, &MireloFrame::OnSlider11CmdScroll, &MireloFrame::OnSlider12CmdScroll,
        &MireloFrame::OnSlider13CmdScroll, &MireloFrame::OnSlider14CmdScroll, &MireloFrame::OnSlider15CmdScroll,
        &MireloFrame::OnSlider16CmdScroll,
    };
    for (size_t i = 0; i < Sliders.size(); ++i) {
        // THUMBTRACK arrives repeatedly while the thumb is dragged, so the module follows the
        // movement; CHANGED arrives once when a move is over and also covers moves made without
        // dragging. A finished drag therefore sends its last value again.
        Bind(wxEVT_SCROLL_THUMBTRACK, kSliders[i], this, Sliders[i]->GetId());
        Bind(wxEVT_SCROLL_CHANGED, kSliders[i], this, Sliders[i]->GetId());
    }
    Bind(wxEVT_BUTTON, &MireloFrame::OnFetchAnalogValuesClick, this, ID_BUTTON51);
}

// The Encoder page: module management and the 24 indicator buttons that also act as the module.
#include <wx/bmpbuttn.h>
#include <wx/panel.h>
#include <wx/tglbtn.h>

#include "link/PollState.h"
#include "modules/ModuleState.h"
#include "ui/CompactStyle.h"
#include "ui/MireloFrame.h"
#include "ui/PageWidgets.h"

using namespace ui;

// Lays out the Encoder page and makes its 24 picture buttons work both ways: a mouse press sends
// the frame an encoder module would send, and an encoder event found in can_msg lights the same
// buttons. The buttons sit in EncoderButtons three to an encoder, in the order push, up, down, so
// building, mouse handling, decoding and clearing all share the index (encoder - 1) * 3 + kind.
// Clicks run from the small handlers through EncoderMouse to SendEncButtonMessage, while
// UpdateEncoder lights an arrow and ClearUpDown puts it out. BindEncoderPage dereferences the
// button pointers, so it must run after this method.
void MireloFrame::BuildEncoderPage(wxPanel* p) {
    p->SetBackgroundColour(wxColour(255, 128, 0));
    // A reference, so the assignments below fill the frame's own entry. The slot number is fixed
    // by hand: the Keyboard page fills Modules[4] in the same way.
    ModuleControls& m = Modules[1];
    Box(p, ID_STATICBOX15, "Test", {16, 160}, {336, 112});
    Box(p, ID_STATICBOX29, "Module", {368, 184}, {88, 88});
    Box(p, ID_STATICBOX13, "Offset", {16, 16}, {152, 64});
    Box(p, ID_STATICBOX10, "CAN - ID", {368, 16}, {88, 160});
    m.set_can = Button(p, ID_BUTTON11, "SET", {384, 136}, {56, 28}, "Assign a new CAN - ID to device");
    m.can_label = CanIdLabel(p, ID_STATICTEXT8, "7xx", {392, 40}, wxDefaultSize, "CAN - ID in use");
    m.can_spin = CanIdSpin(p, ID_SPINBUTTON3, {392, 80}, true, "Increment/Decrement CAN - ID");
    Box(p, ID_STATICBOX14, "Trheshold", {16, 88}, {152, 64});
    // Index 1 stands for the offset and index 2 for the threshold in parameter_box, set_parameter
    // and get_parameter alike. A box and its SET and GET buttons must keep the same index to stay
    // together.
    m.parameter_box[1] = NumberBox(p, ID_TEXTCTRL3, {24, 40}, "Actual Offset value");
    m.parameter_box[2] = NumberBox(p, ID_TEXTCTRL4, {24, 112}, "Actual Threshold value");
    m.set_parameter[1] = Button(p, ID_BUTTON18, "SET", {80, 40}, {40, 28}, "Set a new Offset value for actual device");
    m.set_parameter[2] =
        Button(p, ID_BUTTON19, "SET", {80, 112}, {40, 28}, "Set a new Threshold value for actual device");
    Box(p, ID_STATICBOX25, "Node - ID", {192, 16}, {152, 64});
    m.node_box = NumberBox(p, ID_TEXTCTRL16, {208, 40}, "Actual or settable Node - ID");
    m.set_node = Button(p, ID_BUTTON24, "SET", {272, 40}, {56, 28}, "Assign a new Node - ID to device");
    m.find = FindButton(p, ID_BUTTON30, {384, 208}, {56, 48}, ArialFont(11, wxFONTWEIGHT_BOLD, wxFONTSTYLE_ITALIC),
                        "Find an Encoder module on the CAN-Bus");
    m.get_parameter[1] = Button(p, ID_BUTTON35, "GET", {128, 40}, {32, 28}, "Read current Offset value from device");
    m.get_parameter[2] =
        Button(p, ID_BUTTON36, "GET", {128, 112}, {32, 28}, "Read current Threshold value from device");
    // The test controls become children of the page, not of the "Test" box, so their positions
    // count from the page's corner. The box covers x 16 to 352 and y 160 to 272, and has to be
    // moved together with them.
    BuildEncoderTest(p);
}

namespace {
// The values are offsets inside an encoder's group of three buttons, not just labels. The mouse
// handlers pass them as the bare numbers 0, 1 and 2, and the two tables in BindEncoderPage follow
// the same order, so renumbering here means changing those as well.
enum ButtonKind { kPush = 0, kUp = 1, kDown = 2 };
// By their components: a colour named at static initialisation finds no colour database on Windows yet.
const wxColour kFastOn(255, 0, 0);
const wxColour kFastOff(255, 255, 255);
}  // namespace

// Creates the buttons without a picture; what they show comes from later SetBitmapLabel calls. The
// frame keeps plain pointers, while the parent window owns the controls and deletes them.
void MireloFrame::BuildEncoderTest(wxWindow* p) {
    // Holds the addresses of the identifiers rather than their values, which are only obtained at
    // start-up; each is read when its button is created. The order is that of EncoderButtons:
    // entries 0 to 2 belong to encoder 1, entries 21 to 23 to encoder 8.
    static const long* const kIds[24] = {
        &ID_BITMAPBUTTON1,  &ID_BITMAPBUTTON2,  &ID_BITMAPBUTTON3,  &ID_BITMAPBUTTON4,  &ID_BITMAPBUTTON5,
        &ID_BITMAPBUTTON6,  &ID_BITMAPBUTTON7,  &ID_BITMAPBUTTON8,  &ID_BITMAPBUTTON9,  &ID_BITMAPBUTTON10,
        &ID_BITMAPBUTTON11, &ID_BITMAPBUTTON12, &ID_BITMAPBUTTON13, &ID_BITMAPBUTTON14, &ID_BITMAPBUTTON15,
        &ID_BITMAPBUTTON16, &ID_BITMAPBUTTON17, &ID_BITMAPBUTTON18, &ID_BITMAPBUTTON19, &ID_BITMAPBUTTON20,
        &ID_BITMAPBUTTON21, &ID_BITMAPBUTTON22, &ID_BITMAPBUTTON23, &ID_BITMAPBUTTON24,
    };
    // Vertical positions by kind: push, up, down. With buttons 20 high, the push button ends at
    // 196 and the two arrows fill 216 to 236 and 240 to 260.
    const int rows[3] = {176, 216, 240};
    for (int i = 0; i < 24; ++i) {
        // Integer division gives the encoder and the remainder gives the kind. For i = 13 that is
        // encoder 5 and kind 1, an up arrow, placed at x = 96 + 32 * 4 = 224 and y = 216.
        const int encoder = i / 3 + 1;
        auto* button = new wxBitmapButton(p, *kIds[i], wxNullBitmap, wxPoint(96 + 32 * (encoder - 1), rows[i % 3]),
                                          wxSize(20, 20), wxBU_AUTODRAW);
        if (i % 3 == kPush) {
            button->SetToolTip(wxString::Format(_("Simulate 'Press/Release' encoder button #%d"), encoder));
        }
        ui::MakeCompact(button);
        EncoderButtons[i] = button;
    }
    // For encoder 1 the group starts at index 0, so the kind alone is the index.
    EncoderButtons[kUp]->SetToolTip(_("Simulate Encoder #1 action 'UP'"));
    ToggleButton58 = new wxToggleButton(p, ID_TOGGLEBUTTON58, _("Fast"), wxPoint(32, 224), wxSize(48, 23), 0);
    ToggleButton58->SetToolTip(_("Toggle 'FAST' bit in CAN message"));
    ui::MakeCompact(ToggleButton58);
}

// Shows the pressed or idle picture of one button and sends the matching frame. The index is
// computed without a check, so encoder must be 1 to 8 and kind 0 to 2; encoder 3 with kind 2 gives
// index 8. The picture changes even when SendEncButtonMessage finds no sender and sends nothing.
void MireloFrame::EncoderMouse(int encoder, int kind, bool down) {
    wxBitmapButton* button = EncoderButtons[(encoder - 1) * 3 + kind];
    const auto n = static_cast<uint8_t>(encoder);
    switch (kind) {
        case kPush:
            button->SetBitmapLabel(down ? *SquareGreenImg : *SquareImg);
            // The push button reports both edges, press and release, whereas an arrow sends one
            // step on the press and nothing on the release.
            SendEncButtonMessage(down ? modules::encoder::kPressed : modules::encoder::kReleased, n);
            break;
        case kUp:
            button->SetBitmapLabel(down ? *UpBluImg : *UpImg);
            // FastFlag is either 0 or kFastBit, so adding it marks the step as fast or leaves the
            // code as it is. The sum is an int and has to be cast back to a byte.
            if (down) SendEncButtonMessage(static_cast<uint8_t>(modules::encoder::kStepUp + FastFlag), n);
            break;
        default:
            button->SetBitmapLabel(down ? *DownBluImg : *DownImg);
            if (down) SendEncButtonMessage(static_cast<uint8_t>(modules::encoder::kStepDown + FastFlag), n);
            break;
    }
    // The event is not skipped: the button never sees the click, and shows only the images set here.
}

// Sends one encoder event as the module itself would, or nothing at all when SenderOf yields no
// sender.
void MireloFrame::SendEncButtonMessage(uint8_t action, uint8_t encoder) {
    const auto from = SenderOf(modules::kEncoder);
    if (!from) return;
    // The frame carries the count before the increment, so successive frames carry successive
    // counts. A call that returned above for want of a sender uses up no number.
    SendFrame(modules::encoder::EventFrame(*from, encoder, EncoderMessageCount++, action), kPanelFrame);
}

// The toggle button has already changed state when this event arrives, so GetValue gives the new
// setting. It takes effect with the next arrow press, when EncoderMouse adds FastFlag.
void MireloFrame::OnFastToggleButtonToggle(wxCommandEvent&) {
    const bool fast = ToggleButton58->GetValue();
    ToggleButton58->SetBackgroundColour(fast ? kFastOn : kFastOff);
    FastFlag = fast ? modules::encoder::kFastBit : 0;
}

// The receiving side: turns the frame in can_msg into a lit or idle button. It does nothing when
// there is no offset to decode with or when the frame does not decode as an encoder event.
void MireloFrame::UpdateEncoder() {
    const auto offset = OffsetForDecoding(modules::kEncoder);
    if (!offset) return;
    const auto event = modules::encoder::Decode(can_msg, *offset);
    if (!event) return;
    // First button of the encoder's group, for example 6 for encoder 3. The indexing below relies
    // on event->encoder being 1 to 8.
    const int base = (event->encoder - 1) * 3;
    switch (event->action) {
        case modules::encoder::kStepUp:
        case modules::encoder::kStepDown: {
            const bool up = event->action == modules::encoder::kStepUp;
            EncoderButtons[base + (up ? kUp : kDown)]->SetBitmapLabel(up ? *UpBluImg : *DownBluImg);
            // One signed number remembers both encoder and direction for ClearUpDown: 3 means
            // encoder 3 up, -3 means encoder 3 down.
            UpDownFlag = static_cast<int8_t>(up ? event->encoder : -event->encoder);
            EncOneShot = 10;
            // Only the colour follows the received frame. FastFlag and the toggle's own state stay
            // as the user set them, so watching a fast module does not make the simulated steps
            // fast.
            if (event->fast) ToggleButton58->SetBackgroundColour(kFastOn);
            break;
        }
        // A lit push button stays lit until another push event arrives. It is not recorded in
        // UpDownFlag, so ClearUpDown leaves it alone.
        case modules::encoder::kPressed: EncoderButtons[base + kPush]->SetBitmapLabel(*SquareGreenImg); break;
        default: EncoderButtons[base + kPush]->SetBitmapLabel(*SquareImg); break;
    }
}

// Returns the arrow recorded by UpdateEncoder to its idle picture. UpDownFlag is not reset here,
// so a further call merely sets the same idle picture again.
void MireloFrame::ClearUpDown() {
    if (UpDownFlag > 0) {
        EncoderButtons[(UpDownFlag - 1) * 3 + kUp]->SetBitmapLabel(*UpImg);
    } else {
        const int m = -UpDownFlag;
        // Zero also reaches this branch, when no step has been recorded. Without the lower bound,
        // m = 0 would give index (0 - 1) * 3 + 2 = -1.
        if (m >= 1 && m <= 8) EncoderButtons[(m - 1) * 3 + kDown]->SetBitmapLabel(*DownImg);
    }
    // Takes back the colour that a received fast step may have set, but keeps it while the user
    // has Fast switched on.
    if (FastFlag == 0) ToggleButton58->SetBackgroundColour(kFastOff);
}

// The handlers from here to encoder 8 only supply constants: the encoder number, the kind as in
// ButtonKind, and whether the mouse button went down.
void MireloFrame::OnEncButton1LeftDown(wxMouseEvent&) { EncoderMouse(1, 0, true); }
void MireloFrame::OnEncButton1LeftUp(wxMouseEvent&) { EncoderMouse(1, 0, false); }
void MireloFrame::OnEncUp1LeftDown(wxMouseEvent&) { EncoderMouse(1, 1, true); }
// For the arrows, the release handler just restores the idle picture, since EncoderMouse sends
// steps on the press alone.
void MireloFrame::OnEncUp1LeftUp(wxMouseEvent&) { EncoderMouse(1, 1, false); }
void MireloFrame::OnEncDown1LeftDown(wxMouseEvent&) { EncoderMouse(1, 2, true); }
void MireloFrame::OnEncDown1LeftUp(wxMouseEvent&) { EncoderMouse(1, 2, false); }
void MireloFrame::OnEncButton2LeftDown(wxMouseEvent&) { EncoderMouse(2, 0, true); }
void MireloFrame::OnEncButton2LeftUp(wxMouseEvent&) { EncoderMouse(2, 0, false); }
void MireloFrame::OnEncUp2LeftDown(wxMouseEvent&) { EncoderMouse(2, 1, true); }
void MireloFrame::OnEncUp2LeftUp(wxMouseEvent&) { EncoderMouse(2, 1, false); }
void MireloFrame::OnEncDown2LeftDown(wxMouseEvent&) { EncoderMouse(2, 2, true); }
void MireloFrame::OnEncDown2LeftUp(wxMouseEvent&) { EncoderMouse(2, 2, false); }
void MireloFrame::OnEncButton3LeftDown(wxMouseEvent&) { EncoderMouse(3, 0, true); }
void MireloFrame::OnEncButton3LeftUp(wxMouseEvent&) { EncoderMouse(3, 0, false); }
void MireloFrame::OnEncUp3LeftDown(wxMouseEvent&) { EncoderMouse(3, 1, true); }
void MireloFrame::OnEncUp3LeftUp(wxMouseEvent&) { EncoderMouse(3, 1, false); }
void MireloFrame::OnEncDown3LeftDown(wxMouseEvent&) { EncoderMouse(3, 2, true); }
void MireloFrame::OnEncDown3LeftUp(wxMouseEvent&) { EncoderMouse(3, 2, false); }
void MireloFrame::OnEncButton4LeftDown(wxMouseEvent&) { EncoderMouse(4, 0, true); }
void MireloFrame::OnEncButton4LeftUp(wxMouseEvent&) { EncoderMouse(4, 0, false); }
void MireloFrame::OnEncUp4LeftDown(wxMouseEvent&) { EncoderMouse(4, 1, true); }
void MireloFrame::OnEncUp4LeftUp(wxMouseEvent&) { EncoderMouse(4, 1, false); }
void MireloFrame::OnEncDown4LeftDown(wxMouseEvent&) { EncoderMouse(4, 2, true); }
void MireloFrame::OnEncDown4LeftUp(wxMouseEvent&) { EncoderMouse(4, 2, false); }
void MireloFrame::OnEncButton5LeftDown(wxMouseEvent&) { EncoderMouse(5, 0, true); }
void MireloFrame::OnEncButton5LeftUp(wxMouseEvent&) { EncoderMouse(5, 0, false); }
void MireloFrame::OnEncUp5LeftDown(wxMouseEvent&) { EncoderMouse(5, 1, true); }
void MireloFrame::OnEncUp5LeftUp(wxMouseEvent&) { EncoderMouse(5, 1, false); }
void MireloFrame::OnEncDown5LeftDown(wxMouseEvent&) { EncoderMouse(5, 2, true); }
void MireloFrame::OnEncDown5LeftUp(wxMouseEvent&) { EncoderMouse(5, 2, false); }
void MireloFrame::OnEncButton6LeftDown(wxMouseEvent&) { EncoderMouse(6, 0, true); }
void MireloFrame::OnEncButton6LeftUp(wxMouseEvent&) { EncoderMouse(6, 0, false); }
void MireloFrame::OnEncUp6LeftDown(wxMouseEvent&) { EncoderMouse(6, 1, true); }
void MireloFrame::OnEncUp6LeftUp(wxMouseEvent&) { EncoderMouse(6, 1, false); }
void MireloFrame::OnEncDown6LeftDown(wxMouseEvent&) { EncoderMouse(6, 2, true); }
void MireloFrame::OnEncDown6LeftUp(wxMouseEvent&) { EncoderMouse(6, 2, false); }
void MireloFrame::OnEncButton7LeftDown(wxMouseEvent&) { EncoderMouse(7, 0, true); }
void MireloFrame::OnEncButton7LeftUp(wxMouseEvent&) { EncoderMouse(7, 0, false); }
void MireloFrame::OnEncUp7LeftDown(wxMouseEvent&) { EncoderMouse(7, 1, true); }
void MireloFrame::OnEncUp7LeftUp(wxMouseEvent&) { EncoderMouse(7, 1, false); }
void MireloFrame::OnEncDown7LeftDown(wxMouseEvent&) { EncoderMouse(7, 2, true); }
void MireloFrame::OnEncDown7LeftUp(wxMouseEvent&) { EncoderMouse(7, 2, false); }
void MireloFrame::OnEncButton8LeftDown(wxMouseEvent&) { EncoderMouse(8, 0, true); }
void MireloFrame::OnEncButton8LeftUp(wxMouseEvent&) { EncoderMouse(8, 0, false); }
void MireloFrame::OnEncUp8LeftDown(wxMouseEvent&) { EncoderMouse(8, 1, true); }
void MireloFrame::OnEncUp8LeftUp(wxMouseEvent&) { EncoderMouse(8, 1, false); }
void MireloFrame::OnEncDown8LeftDown(wxMouseEvent&) { EncoderMouse(8, 2, true); }
void MireloFrame::OnEncDown8LeftUp(wxMouseEvent&) { EncoderMouse(8, 2, false); }

// Connects every button to its press and release handler, pairing them by position in the tables.
void MireloFrame::BindEncoderPage() {
    using MouseHandler = void (MireloFrame::*)(wxMouseEvent&);
    // Must list the handlers in the order of EncoderButtons. Two swapped entries would still
    // compile, but a click would then act for another button.
    static const MouseHandler kLeftDown[24] = {
        &MireloFrame::OnEncButton1LeftDown, &MireloFrame::OnEncUp1LeftDown, &MireloFrame::OnEncDown1LeftDown,
        &MireloFrame::OnEncButton2LeftDown, &MireloFrame::OnEncUp2LeftDown, &MireloFrame::OnEncDown2LeftDown,
        &MireloFrame::OnEncButton3LeftDown, &MireloFrame::OnEncUp3LeftDown, &MireloFrame::OnEncDown3LeftDown,
        &MireloFrame::OnEncButton4LeftDown, &MireloFrame::OnEncUp4LeftDown, &MireloFrame::OnEncDown4LeftDown,
        &MireloFrame::OnEncButton5LeftDown, &MireloFrame::OnEncUp5LeftDown, &MireloFrame::OnEncDown5LeftDown,
        &MireloFrame::OnEncButton6LeftDown, &MireloFrame::OnEncUp6LeftDown, &MireloFrame::OnEncDown6LeftDown,
        &MireloFrame::OnEncButton7LeftDown, &MireloFrame::OnEncUp7LeftDown, &MireloFrame::OnEncDown7LeftDown,
        &MireloFrame::OnEncButton8LeftDown, &MireloFrame::OnEncUp8LeftDown, &MireloFrame::OnEncDown8LeftDown,
    };
    // Same order as kLeftDown, so that one index finds the press and the release of the same
    // button.
    static const MouseHandler kLeftUp[24] = {
        &MireloFrame::OnEncButton1LeftUp, &MireloFrame::OnEncUp1LeftUp, &MireloFrame::OnEncDown1LeftUp,
        &MireloFrame::OnEncButton2LeftUp, &MireloFrame::OnEncUp2LeftUp, &MireloFrame::OnEncDown2LeftUp,
        &MireloFrame::OnEncButton3LeftUp, &MireloFrame::OnEncUp3LeftUp, &MireloFrame::OnEncDown3LeftUp,
        &MireloFrame::OnEncButton4LeftUp, &MireloFrame::OnEncUp4LeftUp, &MireloFrame::OnEncDown4LeftUp,
        &MireloFrame::OnEncButton5LeftUp, &MireloFrame::OnEncUp5LeftUp, &MireloFrame::OnEncDown5LeftUp,
        &MireloFrame::OnEncButton6LeftUp, &MireloFrame::OnEncUp6LeftUp, &MireloFrame::OnEncDown6LeftUp,
        &MireloFrame::OnEncButton7LeftUp, &MireloFrame::OnEncUp7LeftUp, &MireloFrame::OnEncDown7LeftUp,
        &MireloFrame::OnEncButton8LeftUp, &MireloFrame::OnEncUp8LeftUp, &MireloFrame::OnEncDown8LeftUp,
    };
    // On the buttons themselves, so that the handlers see the mouse before the button does.
    for (size_t i = 0; i < EncoderButtons.size(); ++i) {
        EncoderButtons[i]->Bind(wxEVT_LEFT_DOWN, kLeftDown[i], this);
        EncoderButtons[i]->Bind(wxEVT_LEFT_UP, kLeftUp[i], this);
    }
    // A toggle event is a command event and travels up from the control to its parents, so the
    // frame can catch it by identifier. Mouse events do not travel up, which is another reason to
    // bind them on the buttons.
    Bind(wxEVT_TOGGLEBUTTON, &MireloFrame::OnFastToggleButtonToggle, this, ID_TOGGLEBUTTON58);
}

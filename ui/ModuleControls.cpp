// Module management on every module page: discovery, node-ID and CAN-ID setting, parameter reads and writes.
#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/notebook.h>
#include <wx/slider.h>
#include <wx/spinbutt.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/tglbtn.h>

#include "bus/NumberText.h"
#include "bus/Reports.h"
#include "link/Adapter.h"
#include "link/LinkState.h"
#include "modules/Discovery.h"
#include "modules/ModuleState.h"
#include "modules/NodeServices.h"
#include "ui/MireloFrame.h"

namespace {

std::string TextOf(const wxTextCtrl* box) { return box->GetValue().ToStdString(); }

}  // namespace

// The request is built without a type, so the same payload serves each search; the type being
// looked for is held only in FindModule.
void MireloFrame::SendMIScommand() {
    SendFrame(modules::DiscoveryRequest(), {false, AnswerWait::OnSuccess, SentBox::Leave, kSentOk});
}

// Both ways of searching meet here: the Find buttons pass reset_controls as true and so drop the
// shown node-ID and CAN-ID, while a page change passes false and leaves the controls as they are.
void MireloFrame::StartSearch(int type, bool reset_controls) {
    // Must be set before the request goes out, since the request itself does not say which type is
    // wanted.
    FindModule = type;
    if (reset_controls) {
        // ChangeValue raises no text event, so resetting the box cannot look like an edit by the
        // user.
        Modules[type].node_box->ChangeValue("-");
        Modules[type].can_label->SetLabel("7xx");
    }
    ShowOutputString();
    SendMIScommand();
}

// The notebook's page index doubles as the module type, so page order and type numbers have to
// stay in step.
void MireloFrame::OnNotebook1PageChanged(wxBookCtrlEvent&) {
    const int page = Notebook1->GetSelection();
    if (page == modules::kKeyboard) FillUsageList();
    // IsModuleType must be tested first: it keeps a page that is no module type, or a selection of
    // -1, from being used as an index into ModulesKnown. A type whose entry is no longer 0 starts
    // no new search when its page is reopened.
    if (modules::IsModuleType(page) && ModulesKnown[page] == 0) StartSearch(page, false);
}

// Returns true when the caller has to stop, and has then already explained why in the status bar.
// Only the value 1 in ModulesKnown counts as found. The setting and write methods call this before
// they build a request from the stored node-ID.
bool MireloFrame::RefuseWhileNotFound(int type) {
    if (ModulesKnown[type] == 1) return false;
    // Until a module is found its node-ID is 0, which would address every node on the bus at once.
    SetStatus(wxString::Format("No %s module found yet: press Find first; nothing sent", modules::Info(type).name));
    return true;
}

// Changes only the label and sends nothing. The label is also the input of SendCanIdSetting, so
// what the spin button shows here is what a later click on the set button will send. When
// SpinLabel yields no text, the previous label stays.
void MireloFrame::ShowSpinCanId(int type) {
    if (auto label = modules::SpinLabel(type, Modules[type].can_spin->GetValue())) {
        Modules[type].can_label->SetLabel(*label);
    }
}

// Takes the new CAN-ID from the label rather than from the spin button, so it may stem from
// ShowSpinCanId or from a discovery answer shown by SeekModule. It is read as hexadecimal, and it
// must lie in the block belonging to the module type.
void MireloFrame::SendCanIdSetting(int type) {
    if (RefuseWhileNotFound(type)) return;
    const modules::TypeInfo& info = modules::Info(type);
    const wxString label = Modules[type].can_label->GetLabel();
    const auto id = bus::ReadNumber(label.ToStdString(), 16);
    // The empty case is tested first because *id may only be read when a number was found.
    if (!id || !info.Holds(*id)) {
        SetStatus(wxString::Format("CAN-ID %s is outside the %s block %s: nothing sent", label, info.name,
                                   modules::BlockText(type)));
        return;
    }
    const auto request = modules::CanIdSetting(modules::NodeIdOf(type), static_cast<uint16_t>(*id));
    if (SendPayload(request, {true, AnswerWait::BeforeSend, SentBox::After, nullptr})) {
        // The stored value changes only after a successful send and keeps just the low byte: 0x712
        // & 0xFF, for example, leaves 0x12. The upper digit is not stored here.
        modules::CanIdOf(type) = static_cast<uint8_t>(*id & 0xFF);
    }
    SetStatus("CAN-ID Setting Service");
}

// Reads the box as decimal and narrows the number to one byte. An empty result means the status
// bar already carries the reason, so callers just return.
std::optional<uint8_t> MireloFrame::NodeIdInBox(int type) {
    const auto node = bus::ReadNumber(TextOf(Modules[type].node_box), 10);
    if (!node) {
        SetStatus("The Node-ID box holds no number: nothing sent");
        return std::nullopt;
    }
    return bus::LowByte(*node);
}

// Two node-IDs are in play: the stored one addresses the module as it is now, and the one in the
// box is the value it is to take on.
void MireloFrame::SendNodeIdSetting(int type) {
    if (RefuseWhileNotFound(type)) return;
    const auto node = NodeIdInBox(type);
    if (!node) return;
    const auto request = modules::NodeIdSetting(modules::NodeIdOf(type), *node);
    if (SendPayload(request, {true, AnswerWait::BeforeSend, SentBox::After, "Node-ID Setting Service"})) {
        // Stored only after the send succeeded, and not before the request is built: the request
        // must still go to the old node-ID, while later settings and writes are addressed to the
        // new one.
        modules::NodeIdOf(type) = *node;
    }
}

// The parameter number serves three purposes: index of the text box, index of its label in the
// message, and number sent to the module. A caller may therefore pass only a parameter for which
// this type has a box.
void MireloFrame::SendParameterWrite(int type, int parameter, bool arm_wait) {
    if (RefuseWhileNotFound(type)) return;
    const auto value = bus::ReadNumber(TextOf(Modules[type].parameter_box[parameter]), 10);
    if (!value) {
        SetStatus(wxString::Format("The %s box holds no number: nothing sent", modules::kParameterLabels[parameter]));
        return;
    }
    const auto request = modules::ParameterWrite(modules::NodeIdOf(type), static_cast<uint8_t>(parameter),
                                                 bus::LowByte(*value), usb::RequestPayload());
    // The text-change writes arm the wait only once the send succeeded.
    const AnswerWait wait = arm_wait ? AnswerWait::BeforeSend : AnswerWait::OnSuccess;
    SendPayload(request, {true, wait, SentBox::After, kConfigured});
}

// Addresses the node-ID shown in the box, not the stored one that the write path uses. The value
// is not returned here; UpdateParameter puts it into its box when a matching message is handled.
void MireloFrame::SendParameterRead(int type, int parameter) {
    const auto node = NodeIdInBox(type);
    if (!node) return;
    FetchParameter(*node, static_cast<unsigned char>(parameter), AnswerWait::BeforeSend);
}

void MireloFrame::FetchParameter(unsigned char node_id, unsigned char parameter, AnswerWait wait) {
    SendPayload(modules::ParameterRead(node_id, parameter), {true, wait, SentBox::After, "Module Information Service"});
    // The mask keeps the index within 0 to 15, so parameters 1 and 17 would share slot 1. The
    // request above carries the unmasked number.
    GetParameter[parameter & 0x0F] = 1;
}

// Does nothing unless TakeDiscoveryAnswer accepts the current can_msg as an answer for this type.
// Otherwise it logs the module, fills in both IDs and goes straight on to ask for the offset.
void MireloFrame::SeekModule(unsigned int type) {
    const int t = static_cast<int>(type);
    const auto found = modules::TakeDiscoveryAnswer(t, can_msg);
    if (!found) return;
    AppendToMonitor(wxString(modules::Info(t).name) + "\n");
    // Written in hexadecimal because SendCanIdSetting and SenderOf read this label back in base
    // 16, while the node box is read in base 10.
    Modules[t].can_label->SetLabel(bus::Hex(found->can_id, 3));
    Modules[t].node_box->ChangeValue(bus::Decimal(found->node_id));
    // The offset is fetched at once because SenderOf and OffsetForDecoding cannot work until the
    // Offset box holds a number.
    FetchParameter(found->node_id, modules::kOffset);
}

void MireloFrame::ShowModule(const modules::ModuleSettings& module) {
    const int t = module.type;
    if (!modules::IsModuleType(t)) return;
    modules::KnowModule(t, module.found);
    ModuleControls& m = Modules[t];
    m.can_label->SetLabel(bus::Hex(module.found.can_id, 3));
    m.node_box->ChangeValue(bus::Decimal(module.found.node_id));
    for (int p = 1; p <= modules::kParameterCount; ++p) {
        const auto& value = module.parameters[static_cast<size_t>(p)];
        if (value && modules::PageHasParameter(t, p)) m.parameter_box[p]->ChangeValue(bus::Decimal(*value));
    }
    Notebook1->SetSelection(static_cast<size_t>(t));
    SetStatus(wxString::Format("%s node %u (CAN-ID %s) from the cockpit: GET reads what the module holds",
                               modules::Info(t).name, module.found.node_id, bus::Hex(module.found.can_id, 3)));
    Raise();
}

// The value goes to the page that is open when the message is handled. Returns false, with nothing
// changed, when that page has no parameter of this number.
bool MireloFrame::UpdateParameter() {
    const int page = Notebook1->GetSelection();
    const int code = can_msg.message_code;
    // Guards the lookup below, where the message code is used directly as an index into the page's
    // boxes.
    if (!modules::PageHasParameter(page, code)) return false;
    // ChangeValue: a value from the module is no edit by the user and must not be written back.
    Modules[page].parameter_box[code]->ChangeValue(bus::Decimal(can_msg.data[0]));
    return true;
}

void MireloFrame::ShowOperatingFrame(int type) {
    switch (type) {
        case modules::kEncoder: UpdateEncoder(); break;
        case modules::kSwitch: UpdateSwitch(); break;
        case modules::kAnalog: UpdateSlider(); break;
        default: break;
    }
}

// Gathers the three values from the controls, not from the stored IDs, so unsent edits in the
// boxes count too. It yields either all three or nothing.
std::optional<modules::Sender> MireloFrame::SenderOf(int type) {
    const ModuleControls& m = Modules[type];
    const auto can_id = bus::ReadNumber(m.can_label->GetLabel().ToStdString(), 16);
    const auto node = bus::ReadNumber(TextOf(m.node_box), 10);
    const auto offset = bus::ReadNumber(TextOf(m.parameter_box[modules::kOffset]), 10);
    // Only one missing value is reported, with the offset first, then the node-ID, then the
    // CAN-ID: if both the offset and the node-ID are absent, the message names the offset.
    const char* missing = !offset ? "Offset" : !node ? "Node-ID" : !can_id ? "CAN-ID" : nullptr;
    if (missing != nullptr) {
        SetStatus(wxString::Format("The %s box holds no number: nothing sent", missing));
        return std::nullopt;
    }
    return modules::Sender{bus::LowByte(*can_id), bus::LowByte(*node), bus::LowByte(*offset)};
}

// The box is read afresh on each call, so an offset typed but not yet written to the module
// already affects how frames are decoded.
std::optional<uint8_t> MireloFrame::OffsetForDecoding(int type) {
    const auto offset = bus::ReadNumber(TextOf(Modules[type].parameter_box[modules::kOffset]), 10);
    if (!offset) {
        // Without the offset the frame's item number cannot be told: show that instead of guessing.
        SetStatus(wxString::Format("%s frame not shown: the Offset box holds no number (press GET)",
                                   modules::Info(type).name));
        return std::nullopt;
    }
    return bus::LowByte(*offset);
}

// Connects the controls to their handlers by window ID. The IDs follow no order that matches the
// types, so a new row has to be checked against the control it is meant for.
void MireloFrame::BindModuleControls() {
    using Handler = void (MireloFrame::*)(wxCommandEvent&);
    struct Binding {
        wxEventType type;
        long id;
        Handler handler;
    };
    // Only the threshold, slow step and fast step boxes of the analog page have text rows and are
    // written on edit. The display has rows for Find and node-ID setting only.
    const Binding bindings[] = {
        {wxEVT_BUTTON, ID_BUTTON30, &MireloFrame::OnFindEncoderClick},
        {wxEVT_BUTTON, ID_BUTTON31, &MireloFrame::OnFindSwitchClick},
        {wxEVT_BUTTON, ID_BUTTON32, &MireloFrame::OnFindAnalogClick},
        {wxEVT_BUTTON, ID_BUTTON29, &MireloFrame::OnFindKeyboardClick},
        {wxEVT_BUTTON, ID_BUTTON33, &MireloFrame::OnFindDigitalClick},
        {wxEVT_BUTTON, ID_BUTTON55, &MireloFrame::OnFindDisplayClick},
        {wxEVT_SCROLL_THUMBTRACK, ID_SPINBUTTON3, &MireloFrame::OnSpinButtonEncoderChange},
        {wxEVT_SCROLL_THUMBTRACK, ID_SPINBUTTON4, &MireloFrame::OnSpinButtonSwitchChange},
        {wxEVT_SCROLL_THUMBTRACK, ID_SPINBUTTON5, &MireloFrame::OnSpinButtonAnalogChange},
        {wxEVT_SCROLL_THUMBTRACK, ID_SPINBUTTON2, &MireloFrame::OnSpinCanKeyboardChange},
        {wxEVT_SCROLL_THUMBTRACK, ID_SPINBUTTON6, &MireloFrame::OnSpinButtonDigitalChange},
        {wxEVT_BUTTON, ID_BUTTON11, &MireloFrame::OnSetCanEncoderClick},
        {wxEVT_BUTTON, ID_BUTTON10, &MireloFrame::OnSetCanSwitchClick},
        {wxEVT_BUTTON, ID_BUTTON9, &MireloFrame::OnSetCanAnalogClick},
        {wxEVT_BUTTON, ID_BUTTON2, &MireloFrame::OnSetCanKeyboardClick},
        {wxEVT_BUTTON, ID_BUTTON1, &MireloFrame::OnSetCanDigitalClick},
        {wxEVT_BUTTON, ID_BUTTON24, &MireloFrame::OnSetNodeEncoderClick},
        {wxEVT_BUTTON, ID_BUTTON25, &MireloFrame::OnSetNodeSwitchClick},
        {wxEVT_BUTTON, ID_BUTTON26, &MireloFrame::OnSetNodeAnalogClick},
        {wxEVT_BUTTON, ID_BUTTON22, &MireloFrame::OnSetNodeKeyboardClick},
        {wxEVT_BUTTON, ID_BUTTON23, &MireloFrame::OnSetNodeDigitalClick},
        {wxEVT_BUTTON, ID_BUTTON54, &MireloFrame::OnSetNodeDisplayClick},
        {wxEVT_BUTTON, ID_BUTTON18, &MireloFrame::OnSetOffEncoderClick},
        {wxEVT_BUTTON, ID_BUTTON19, &MireloFrame::OnSetThreshEncoderClick},
        {wxEVT_BUTTON, ID_BUTTON17, &MireloFrame::OnSetOffSwitchClick},
        {wxEVT_BUTTON, ID_BUTTON13, &MireloFrame::OnSetOffAnalogClick},
        {wxEVT_BUTTON, ID_BUTTON14, &MireloFrame::OnSetThreshAnalogClick},
        {wxEVT_BUTTON, ID_BUTTON15, &MireloFrame::OnSetSlowAnalogClick},
        {wxEVT_BUTTON, ID_BUTTON16, &MireloFrame::OnSetFastAnalogClick},
        {wxEVT_BUTTON, ID_BUTTON3, &MireloFrame::OnSetOffKeyboardClick},
        {wxEVT_BUTTON, ID_BUTTON12, &MireloFrame::OnSetOffDigitalClick},
        {wxEVT_BUTTON, ID_BUTTON35, &MireloFrame::OnGetOffEncoderClick},
        {wxEVT_BUTTON, ID_BUTTON36, &MireloFrame::OnGetThreshEncoderClick},
        {wxEVT_BUTTON, ID_BUTTON39, &MireloFrame::OnGetOffSwitchClick},
        {wxEVT_BUTTON, ID_BUTTON40, &MireloFrame::OnGetOffAnalogClick},
        {wxEVT_BUTTON, ID_BUTTON41, &MireloFrame::OnGetThreshAnalogClick},
        {wxEVT_BUTTON, ID_BUTTON42, &MireloFrame::OnGetSlowAnalogClick},
        {wxEVT_BUTTON, ID_BUTTON43, &MireloFrame::OnGetFastAnalogClick},
        {wxEVT_BUTTON, ID_BUTTON44, &MireloFrame::OnGetOffKeyboardClick},
        {wxEVT_BUTTON, ID_BUTTON45, &MireloFrame::OnGetOffDigitalClick},
        {wxEVT_TEXT, ID_TEXTCTRL9, &MireloFrame::OnThresholdAnalogText},
        {wxEVT_TEXT, ID_TEXTCTRL10, &MireloFrame::OnSlowStepAnalogText},
        {wxEVT_TEXT, ID_TEXTCTRL11, &MireloFrame::OnFastStepAnalogText},
    };
    // The table stores bare event types, which lose their event class, and Bind needs one. Tagging
    // each as wxCommandEvent fits the handlers' signature; it holds for the spin rows as well,
    // because wxWidgets derives its spin and scroll events from wxCommandEvent.
    for (const Binding& b : bindings) Bind(wxEventTypeTag<wxCommandEvent>(b.type), b.handler, this, b.id);
}

// The literals here and in the handlers below are module types and index Modules: 1 encoder, 2
// switch, 3 analog, 4 keyboard, 5 digital, 6 display.
void MireloFrame::OnFindEncoderClick(wxCommandEvent&) { StartSearch(1, true); }
void MireloFrame::OnFindSwitchClick(wxCommandEvent&) { StartSearch(2, true); }
void MireloFrame::OnFindAnalogClick(wxCommandEvent&) { StartSearch(3, true); }
void MireloFrame::OnFindKeyboardClick(wxCommandEvent&) { StartSearch(4, true); }
void MireloFrame::OnFindDigitalClick(wxCommandEvent&) { StartSearch(5, true); }
void MireloFrame::OnFindDisplayClick(wxCommandEvent&) { StartSearch(6, true); }
void MireloFrame::OnSpinButtonEncoderChange(wxCommandEvent&) { ShowSpinCanId(1); }
void MireloFrame::OnSpinButtonSwitchChange(wxCommandEvent&) { ShowSpinCanId(2); }
void MireloFrame::OnSpinButtonAnalogChange(wxCommandEvent&) { ShowSpinCanId(3); }
void MireloFrame::OnSpinCanKeyboardChange(wxCommandEvent&) { ShowSpinCanId(4); }
void MireloFrame::OnSpinButtonDigitalChange(wxCommandEvent&) { ShowSpinCanId(5); }
void MireloFrame::OnSetCanEncoderClick(wxCommandEvent&) { SendCanIdSetting(1); }
void MireloFrame::OnSetCanSwitchClick(wxCommandEvent&) { SendCanIdSetting(2); }
void MireloFrame::OnSetCanAnalogClick(wxCommandEvent&) { SendCanIdSetting(3); }
void MireloFrame::OnSetCanKeyboardClick(wxCommandEvent&) { SendCanIdSetting(4); }
void MireloFrame::OnSetCanDigitalClick(wxCommandEvent&) { SendCanIdSetting(5); }
void MireloFrame::OnSetNodeEncoderClick(wxCommandEvent&) { SendNodeIdSetting(1); }
void MireloFrame::OnSetNodeSwitchClick(wxCommandEvent&) { SendNodeIdSetting(2); }
void MireloFrame::OnSetNodeAnalogClick(wxCommandEvent&) { SendNodeIdSetting(3); }
void MireloFrame::OnSetNodeKeyboardClick(wxCommandEvent&) { SendNodeIdSetting(4); }
void MireloFrame::OnSetNodeDigitalClick(wxCommandEvent&) { SendNodeIdSetting(5); }
void MireloFrame::OnSetNodeDisplayClick(wxCommandEvent&) { SendNodeIdSetting(6); }
// The second argument is the parameter number: 1 offset, 2 threshold, 3 slow step, 4 fast step.
// Passing true arms the wait for the answer before the send.
void MireloFrame::OnSetOffEncoderClick(wxCommandEvent&) { SendParameterWrite(1, 1, true); }
void MireloFrame::OnSetThreshEncoderClick(wxCommandEvent&) { SendParameterWrite(1, 2, true); }
void MireloFrame::OnSetOffSwitchClick(wxCommandEvent&) { SendParameterWrite(2, 1, true); }
void MireloFrame::OnSetOffAnalogClick(wxCommandEvent&) { SendParameterWrite(3, 1, true); }
void MireloFrame::OnSetThreshAnalogClick(wxCommandEvent&) { SendParameterWrite(3, 2, true); }
void MireloFrame::OnSetSlowAnalogClick(wxCommandEvent&) { SendParameterWrite(3, 3, true); }
void MireloFrame::OnSetFastAnalogClick(wxCommandEvent&) { SendParameterWrite(3, 4, true); }
void MireloFrame::OnSetOffKeyboardClick(wxCommandEvent&) { SendParameterWrite(4, 1, true); }
void MireloFrame::OnSetOffDigitalClick(wxCommandEvent&) { SendParameterWrite(5, 1, true); }
void MireloFrame::OnGetOffEncoderClick(wxCommandEvent&) { SendParameterRead(1, 1); }
void MireloFrame::OnGetThreshEncoderClick(wxCommandEvent&) { SendParameterRead(1, 2); }
void MireloFrame::OnGetOffSwitchClick(wxCommandEvent&) { SendParameterRead(2, 1); }
void MireloFrame::OnGetOffAnalogClick(wxCommandEvent&) { SendParameterRead(3, 1); }
void MireloFrame::OnGetThreshAnalogClick(wxCommandEvent&) { SendParameterRead(3, 2); }
void MireloFrame::OnGetSlowAnalogClick(wxCommandEvent&) { SendParameterRead(3, 3); }
void MireloFrame::OnGetFastAnalogClick(wxCommandEvent&) { SendParameterRead(3, 4); }
void MireloFrame::OnGetOffKeyboardClick(wxCommandEvent&) { SendParameterRead(4, 1); }
void MireloFrame::OnGetOffDigitalClick(wxCommandEvent&) { SendParameterRead(5, 1); }
// Text events come with each change, not when the entry is finished: typing 120 into an empty box
// runs a write for 1, then 12, then 120. Passing false arms the wait only after a successful send.
void MireloFrame::OnThresholdAnalogText(wxCommandEvent&) { SendParameterWrite(3, 2, false); }
void MireloFrame::OnSlowStepAnalogText(wxCommandEvent&) { SendParameterWrite(3, 3, false); }
void MireloFrame::OnFastStepAnalogText(wxCommandEvent&) { SendParameterWrite(3, 4, false); }

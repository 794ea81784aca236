// The Encoder page: module management of an encoder module.
#include <wx/panel.h>

#include "ui/MireloFrame.h"
#include "ui/PageWidgets.h"

using namespace widgets;

wxPanel* MireloFrame::BuildEncoderPage(wxWindow* parent) {
    auto* p = new wxPanel(parent, ID_PANEL2, wxDefaultPosition, wxDefaultSize, 0);
    p->SetBackgroundColour(wxColour(255, 128, 0));
    ModuleControls& m = Modules[1];
    m.page = p;
    Box(p, ID_STATICBOX15, "Test", {16, 160}, {336, 112});
    Box(p, ID_STATICBOX29, "Module", {368, 184}, {88, 88});
    Box(p, ID_STATICBOX13, "Offset", {16, 16}, {152, 64});
    Box(p, ID_STATICBOX10, "CAN - ID", {368, 16}, {88, 160});
    m.set_can = Button(p, ID_BUTTON11, "SET", {384, 136}, {56, 28}, "Assign a new CAN - ID to device");
    m.can_label = CanIdLabel(p, ID_STATICTEXT8, "7xx", {392, 40}, wxDefaultSize, "CAN - ID in use");
    m.can_spin = CanIdSpin(p, ID_SPINBUTTON3, {392, 80}, true, "Increment/Decrement CAN - ID");
    Box(p, ID_STATICBOX14, "Trheshold", {16, 88}, {152, 64});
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
    return p;
}

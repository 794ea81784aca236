// The Analog page: module management of an analog module.
#include <wx/panel.h>

#include "ui/MireloFrame.h"
#include "ui/PageWidgets.h"

using namespace widgets;

wxPanel* MireloFrame::BuildAnalogPage(wxWindow* parent) {
    auto* p = new wxPanel(parent, ID_PANEL4, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL);
    p->SetBackgroundColour(wxColour(240, 240, 240));
    ModuleControls& m = Modules[3];
    m.page = p;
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
    return p;
}

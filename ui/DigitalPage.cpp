// The Digital page: module management of a digital output module.
#include <wx/panel.h>

#include "ui/MireloFrame.h"
#include "ui/PageWidgets.h"

using namespace widgets;

wxPanel* MireloFrame::BuildDigitalPage(wxWindow* parent) {
    auto* p = new wxPanel(parent, ID_PANEL6, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL);
    p->SetBackgroundColour(wxColour(32, 32, 32));
    p->SetFont(ArialFont(10));
    ModuleControls& m = Modules[5];
    ColouredBox(p, ID_STATICBOX1, "Offset", {16, 16}, {152, 72}, *wxWHITE);
    m.parameter_box[1] = NumberBox(p, ID_TEXTCTRL12, {24, 40});
    m.set_parameter[1] = Button(p, ID_BUTTON12, "SET", {80, 40}, {40, 28});
    m.get_parameter[1] = Button(p, ID_BUTTON45, "GET", {128, 40}, {32, 28});
    ColouredBox(p, ID_STATICBOX21, "Node - ID", {192, 16}, {152, 72}, *wxWHITE);
    m.node_box = NumberBox(p, ID_TEXTCTRL14, {208, 40});
    m.set_node = Button(p, ID_BUTTON23, "SET", {272, 40}, {56, 28});
    ColouredBox(p, ID_STATICBOX7, "CAN - ID", {368, 16}, {88, 160}, *wxWHITE);
    m.can_label = CanIdLabel(p, ID_STATICTEXT11, "7xx", {392, 40});
    m.can_label->SetForegroundColour(*wxWHITE);
    m.can_spin = CanIdSpin(p, ID_SPINBUTTON6, {392, 80}, true);
    m.set_can = Button(p, ID_BUTTON1, "SET", {384, 136}, {56, 28});
    ColouredBox(p, ID_STATICBOX34, "Module", {368, 184}, {88, 88}, *wxWHITE);
    m.find = FindButton(p, ID_BUTTON33, {384, 208}, {56, 47}, ArialFont(11, wxFONTWEIGHT_BOLD, wxFONTSTYLE_ITALIC));
    return p;
}

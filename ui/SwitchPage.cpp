// The Switch page: module management of a switch module.
#include <wx/panel.h>
#include <wx/settings.h>

#include "ui/MireloFrame.h"
#include "ui/PageWidgets.h"

using namespace widgets;

wxPanel* MireloFrame::BuildSwitchPage(wxWindow* parent) {
    auto* p = new wxPanel(parent, ID_PANEL3, wxPoint(4, 8), wxSize(440, 395), wxTAB_TRAVERSAL);
    p->SetBackgroundColour(wxColour(0, 128, 192));
    const wxColour kInactiveBorder = wxSystemSettings::GetColour(wxSYS_COLOUR_INACTIVEBORDER);
    ModuleControls& m = Modules[2];
    m.page = p;
    ColouredBox(p, ID_STATICBOX9, "CAN - ID", {368, 16}, {88, 160}, kInactiveBorder);
    m.set_can = Button(p, ID_BUTTON10, "SET", {384, 136}, {56, 28});
    m.can_label = CanIdLabel(p, ID_STATICTEXT9, "7xx", {392, 40});
    m.can_spin = CanIdSpin(p, ID_SPINBUTTON4, {392, 80}, true);
    ColouredBox(p, ID_STATICBOX12, "Offset", {16, 16}, {152, 64}, kInactiveBorder);
    m.parameter_box[1] = NumberBox(p, ID_TEXTCTRL7, {24, 40});
    m.set_parameter[1] = Button(p, ID_BUTTON17, "SET", {80, 40}, {40, 28});
    ColouredBox(p, ID_STATICBOX24, "Node - ID", {192, 16}, {152, 64}, kInactiveBorder);
    m.node_box = NumberBox(p, ID_TEXTCTRL17, {208, 40});
    m.set_node = Button(p, ID_BUTTON25, "SET", {272, 40}, {56, 28});
    ColouredBox(p, ID_STATICBOX28, "Module", {368, 184}, {88, 88}, kInactiveBorder);
    m.find = FindButton(p, ID_BUTTON31, {384, 208}, {56, 47},
                        ArialFont(11, wxFONTWEIGHT_BOLD, wxFONTSTYLE_ITALIC, wxFONTFAMILY_SWISS));
    m.get_parameter[1] = Button(p, ID_BUTTON39, "Get", {128, 40}, {32, 28});
    ColouredBox(p, ID_STATICBOX33, "Toggle Switch", {16, 88}, {328, 184}, kInactiveBorder);
    return p;
}

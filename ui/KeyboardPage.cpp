// The Keyboard page: module management of a keyboard module.
#include <wx/panel.h>
#include <wx/settings.h>

#include "ui/MireloFrame.h"
#include "ui/PageWidgets.h"

using namespace widgets;

wxPanel* MireloFrame::BuildKeyboardPage(wxWindow* parent) {
    auto* p = new wxPanel(parent, ID_PANEL5, wxDefaultPosition, wxSize(472, 415), wxTAB_TRAVERSAL);
    p->SetBackgroundColour(wxColour(255, 0, 0));
    const wxColour kInactiveBorder = wxSystemSettings::GetColour(wxSYS_COLOUR_INACTIVEBORDER);
    ModuleControls& m = Modules[4];
    ColouredBox(p, ID_STATICBOX4, "Offset", {16, 16}, {160, 64}, kInactiveBorder);
    ColouredBox(p, ID_STATICBOX3, "CAN - ID", {368, 16}, {88, 160}, kInactiveBorder);
    m.can_label = CanIdLabel(p, ID_STATICTEXT7, "7xx", {392, 40}, {40, 30});
    m.can_spin = CanIdSpin(p, ID_SPINBUTTON2, {392, 80}, false);
    m.set_can = Button(p, ID_BUTTON2, "SET", {384, 136}, {56, 28});
    m.parameter_box[1] = NumberBox(p, ID_TEXTCTRL2, {24, 40});
    m.set_parameter[1] = Button(p, ID_BUTTON3, "SET", {88, 40}, {40, 28});
    ColouredBox(p, ID_STATICBOX20, "Node - ID", {192, 16}, {160, 64}, kInactiveBorder);
    m.node_box = NumberBox(p, ID_TEXTCTRL13, {208, 40});
    m.set_node = Button(p, ID_BUTTON22, "SET", {280, 40}, {56, 28});
    ColouredBox(p, ID_STATICBOX22, "Module", {368, 184}, {88, 88}, kInactiveBorder);
    m.find = FindButton(p, ID_BUTTON29, {384, 208}, {56, 47}, ArialFont(11, wxFONTWEIGHT_BOLD, wxFONTSTYLE_ITALIC));
    m.get_parameter[1] = Button(p, ID_BUTTON44, "GET", {136, 40}, {32, 28});
    return p;
}

// The Display page: module management of an OLED display module.
#include <wx/panel.h>

#include "ui/MireloFrame.h"
#include "ui/PageWidgets.h"

using namespace widgets;

wxPanel* MireloFrame::BuildDisplayPage(wxWindow* parent) {
    auto* p = new wxPanel(parent, ID_PANEL7, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL);
    p->SetBackgroundColour(wxColour(128, 0, 128));
    ModuleControls& m = Modules[6];
    ColouredBox(p, ID_STATICBOX36, "Node - ID", {192, 16}, {152, 64}, *wxWHITE);
    m.node_box = NumberBox(p, ID_TEXTCTRL19, {208, 40});
    m.set_node = Button(p, ID_BUTTON54, "SET", {272, 40}, {56, 28});
    ColouredBox(p, ID_STATICBOX35, "CAN - ID", {368, 16}, {88, 64}, *wxWHITE);
    m.can_label = CanIdLabel(p, ID_STATICTEXT23, "740", {392, 40});
    m.can_label->SetForegroundColour(*wxWHITE);
    ColouredBox(p, ID_STATICBOX38, "Module", {368, 88}, {88, 72}, *wxWHITE);
    m.find = FindButton(p, ID_BUTTON55, {384, 112}, {56, 32}, ArialFont(10));
    return p;
}

// How the window looks under GTK3's default theme: screenshots and GTK's own sizes.
#include <gtk/gtk.h>
#include <wx/app.h>
#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/notebook.h>
#include <wx/slider.h>
#include <wx/spinbutt.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/tglbtn.h>

#include "FrameFixture.h"
#include "Toolkit.h"
#include "sim/VirtualModules.h"

namespace {

using Look = FrameFixture;

// GTK's minimum size of a control, which must not exceed the fixed size it is given.
wxSize GtkMinimum(wxWindow* window) {
    // On GTK the handle is the control's widget. Only the minimum is returned; the natural size
    // goes into a variable that is overwritten and dropped.
    auto* widget = static_cast<GtkWidget*>(window->GetHandle());
    int min_width = 0, min_height = 0, natural = 0;
    gtk_widget_get_preferred_width(widget, &min_width, &natural);
    gtk_widget_get_preferred_height(widget, &min_height, &natural);
    return wxSize(min_width, min_height);
}

TEST_F(Look, SmallControlsFitTheirFixedSizesWithoutGtkWarnings) {
    // The warnings gather in one list for the whole process, so those of earlier tests are dropped
    // before this window is built.
    GtkWarnings().clear();
    StartUp();
    Pump();
    // Checked before the measuring below, so a warning here comes from building and drawing the
    // window.
    EXPECT_EQ(GtkWarnings(), std::vector<std::string>{});
    for (wxWindow* control : std::initializer_list<wxWindow*>{
             frame->Button28, frame->TextCtrl32, frame->ToggleButton57, frame->ToggleButton25, frame->TextCtrl23,
             frame->TextCtrl31, frame->Choice3, frame->Choice4, frame->Button27}) {
        const wxSize minimum = GtkMinimum(control);
        EXPECT_LE(minimum.x, control->GetSize().x) << control->GetName();
        EXPECT_LE(minimum.y, control->GetSize().y) << control->GetName();
    }
}

// Dark pixels of a label drawn inside a control's rectangle.
int DarkPixels(const wxImage& shot, const wxRect& rect) {
    int dark = 0;
    for (int y = rect.y; y < rect.GetBottom(); ++y) {
        for (int x = rect.x; x < rect.GetRight(); ++x) {
            // All three channels must be dark, so saturated colours such as pure red do not count,
            // nor do the paler anti-aliased edges of letters.
            if (shot.GetRed(x, y) < 100 && shot.GetGreen(x, y) < 100 && shot.GetBlue(x, y) < 100) ++dark;
        }
    }
    return dark;
}

// The point counts from the top left corner of the shot and has to lie inside it.
wxColour PixelAt(const wxImage& shot, wxPoint p) {
    return wxColour(shot.GetRed(p.x, p.y), shot.GetGreen(p.x, p.y), shot.GetBlue(p.x, p.y));
}

TEST_F(Look, ScreenshotShowsTheSmallButtonsLabelsWhole) {
    StartUp();
    frame->Raise();
    Pump();
    // Raising and drawing also depend on the display server, which needs real time; the second
    // Pump handles the events it sends back meanwhile.
    wxMilliSleep(200);
    Pump();
    const wxImage shot = CaptureWindow(frame);
    SaveScreenshot(shot, "main-window.png");
    // Turns a control's screen position into one within the shot: with the frame at (100, 50), a
    // control at (130, 90) lands at (30, 40).
    auto inShot = [&](wxWindow* control) {
        wxRect r = control->GetScreenRect();
        r.Offset(-frame->GetScreenPosition());
        return r;
    };
    // The labels of the 20x20 clear button and of the base toggles are drawn inside them.
    EXPECT_GT(DarkPixels(shot, inShot(frame->Button28).Deflate(3)), 5);
    // Deflate(3) takes three pixels off each side, so the control's border is not counted as part
    // of its label.
    EXPECT_GT(DarkPixels(shot, inShot(frame->ToggleButton57).Deflate(3)), 5);
    EXPECT_GE(DarkPixels(shot, inShot(frame->ToggleButton25).Deflate(3)), 2);
    // One point well inside the monitor box must be black; the next, ten pixels up and left of its
    // corner, must show the window's own background.
    EXPECT_EQ(PixelAt(shot, inShot(frame->TextCtrl1).GetPosition() + wxPoint(100, 150)), wxColour(0, 0, 0));
    EXPECT_EQ(PixelAt(shot, inShot(frame->TextCtrl1).GetPosition() - wxPoint(10, 10)), wxColour(64, 0, 64));
}

TEST_F(Look, ModuleControlsFitTheirFixedSizes) {
    StartUp();
    for (int type = 1; type <= 6; ++type) {
        const MireloFrame::ModuleControls& m = frame->Modules[type];
        // These three are used on every page from 1 to 6 without a null check. The CAN and
        // parameter controls are added only where the page has them, as their pointers are null
        // elsewhere.
        std::vector<wxWindow*> controls = {m.node_box, m.set_node, m.find};
        for (wxWindow* w : {static_cast<wxWindow*>(m.can_spin), static_cast<wxWindow*>(m.set_can)}) {
            if (w != nullptr) controls.push_back(w);
        }
        // Parameters are numbered from 1, so entry 0 of these arrays is not looked at.
        for (int p = 1; p <= 4; ++p) {
            for (wxWindow* w : {static_cast<wxWindow*>(m.parameter_box[p]), static_cast<wxWindow*>(m.set_parameter[p]),
                                static_cast<wxWindow*>(m.get_parameter[p])}) {
                if (w != nullptr) controls.push_back(w);
            }
        }
        for (wxWindow* control : controls) {
            const wxSize minimum = GtkMinimum(control);
            EXPECT_LE(minimum.x, control->GetSize().x) << "page " << type << " " << control->GetLabel();
            EXPECT_LE(minimum.y, control->GetSize().y) << "page " << type << " " << control->GetLabel();
        }
    }
    EXPECT_EQ(GtkWarnings(), std::vector<std::string>{});
}

TEST_F(Look, EveryPageIsShownWithoutGtkWarnings) {
    GtkWarnings().clear();
    StartUp();
    for (int page = 0; page < 7; ++page) {
        // GTK can hold back a complaint until a page is really laid out and drawn, so each of the
        // seven is brought to the front, given time and captured before the warnings are checked.
        frame->Notebook1->SetSelection(page);
        Pump();
        wxMilliSleep(50);
        Pump();
        SaveScreenshot(CaptureWindow(frame), wxString::Format("page-%d.png", page).ToStdString());
    }
    EXPECT_EQ(GtkWarnings(), std::vector<std::string>{});
}

TEST_F(Look, EncoderPageWithAFoundModule) {
    sim::VirtualBus bus(adapter());
    bus.AddOneOfEachType();
    // Set before the window starts, so that the first read of the offset already returns 16.
    bus.module(0).set_parameter(1, 16);
    StartUp();
    frame->Notebook1->SetSelection(1);
    Pump();
    Tick(2);
    frame->Raise();
    Pump();
    wxMilliSleep(100);
    Pump();
    SaveScreenshot(CaptureWindow(frame), "encoder-page.png");
    EXPECT_EQ(frame->Modules[1].node_box->GetValue(), "1");
    EXPECT_EQ(frame->Modules[1].parameter_box[1]->GetValue(), "16");
}

// Counts the pixels of one colour (within a small tolerance) inside a rectangle of the shot.
int PixelsOf(const wxImage& shot, const wxRect& rect, const wxColour& colour) {
    int count = 0;
    for (int y = rect.y; y <= rect.GetBottom(); ++y) {
        for (int x = rect.x; x <= rect.GetRight(); ++x) {
            // Each channel may differ by up to 7, so (7, 248, 7) still counts as pure green, while
            // blended edge pixels mostly do not.
            if (std::abs(shot.GetRed(x, y) - colour.Red()) < 8 && std::abs(shot.GetGreen(x, y) - colour.Green()) < 8 &&
                std::abs(shot.GetBlue(x, y) - colour.Blue()) < 8) {
                ++count;
            }
        }
    }
    return count;
}

// Makes the same shift from screen to shot as the lambda in the main window test, as a function
// for the tests below.
wxRect InShot(wxWindow* frame, wxWindow* control) {
    wxRect r = control->GetScreenRect();
    r.Offset(-frame->GetScreenPosition());
    return r;
}

TEST_F(Look, EncoderIndicatorsAreSeenWhole) {
    sim::VirtualBus bus(adapter());
    sim::VirtualModule& encoder = bus.Add(1, 4, 0x708);
    StartUp();
    frame->Notebook1->SetSelection(1);
    Pump();
    Tick(2);
    // Stops the test if the module was not found, since the indicator checks below would then say
    // nothing.
    ASSERT_EQ(frame->Modules[1].parameter_box[1]->GetValue(), "0");
    // Done after the page has found the module, so that the single tick below reads both the press
    // and the step and the indicators show them together.
    encoder.Press(2);
    encoder.Step(3, true, false);
    Tick();
    Pump();
    wxMilliSleep(100);
    Pump();
    const wxImage shot = CaptureWindow(frame);
    SaveScreenshot(shot, "encoder-indicators.png");
    const wxColour green(0, 255, 0), blue(0x41, 0x69, 0xE1), white(255, 255, 255), black(0, 0, 0);
    // A 16x15 image has 12x10 green pixels inside its outline, the lit arrow 28 blue ones.
    EXPECT_GE(PixelsOf(shot, InShot(frame, frame->EncoderButtons[3]), green), 100) << "encoder 2 held";
    // The indicators come in threes for each encoder: push button, up arrow, down arrow. Encoder
    // 2's button is therefore index 3 and encoder 3's up arrow 2 * 3 + 1 = 7. The limits sit a
    // little below the full counts, 100 of 120 green and 25 of 28 blue, to allow for small drawing
    // differences.
    EXPECT_GE(PixelsOf(shot, InShot(frame, frame->EncoderButtons[7]), blue), 25) << "encoder 3 stepped up";
    EXPECT_GE(PixelsOf(shot, InShot(frame, frame->EncoderButtons[1]), white), 25) << "idle up arrow";
    EXPECT_GE(PixelsOf(shot, InShot(frame, frame->EncoderButtons[2]), white), 25) << "idle down arrow";
    EXPECT_GE(PixelsOf(shot, InShot(frame, frame->EncoderButtons[0]), black), 40) << "idle push button outline";
}

TEST_F(Look, SlidersAreDrawnWholeAtTheirSize) {
    StartUp();
    frame->Notebook1->SetSelection(3);
    Pump();
    // Two sliders get different values, so the saved picture shows a moved thumb; the checks below
    // concern sizes only and cover every slider.
    frame->Sliders[0]->SetValue(4095);
    frame->Sliders[8]->SetValue(2048);
    Pump();
    wxMilliSleep(100);
    Pump();
    const wxImage shot = CaptureWindow(frame);
    SaveScreenshot(shot, "analog-page.png");
    for (wxSlider* slider : frame->Sliders) {
        EXPECT_EQ(slider->GetSize(), wxSize(168, 16));
        const wxSize minimum = GtkMinimum(slider);
        EXPECT_LE(minimum.x, 168);
        EXPECT_LE(minimum.y, 16);
    }
}

TEST_F(Look, SwitchPageShowsItsToggles) {
    StartUp();
    frame->Notebook1->SetSelection(2);
    Pump();
    // Bit 0 is set in the last byte and bit 1 is clear in all three, so toggle 0 has to be drawn
    // green and toggle 1 white.
    frame->UpdateSwitchStates(0x01, 0x80, 0x05);
    Pump();
    wxMilliSleep(100);
    Pump();
    const wxImage shot = CaptureWindow(frame);
    SaveScreenshot(shot, "switch-page.png");
    EXPECT_GE(PixelsOf(shot, InShot(frame, frame->SwitchToggles[0]).Deflate(3), wxColour(0, 255, 0)), 40);
    EXPECT_GE(PixelsOf(shot, InShot(frame, frame->SwitchToggles[1]).Deflate(3), wxColour(255, 255, 255)), 40);
}

}  // namespace

namespace {

using namespace std::string_literals;

// The fixed-size controls of the Keyboard, Digital and Display pages against GTK's own minimum sizes.
TEST_F(Look, KeyboardDigitalAndDisplayControlsFitTheirFixedSizes) {
    GtkWarnings().clear();
    StartUp();
    std::vector<wxWindow*> controls = {
        frame->Choice2,   frame->SpinButton1, frame->Button4,    frame->Button5,   frame->Button6,  frame->Button7,
        frame->Button8,   frame->Button52,    frame->Choice1,    frame->Button46,  frame->Button47, frame->Button48,
        frame->Button49,  frame->Button53,    frame->TextCtrl15, frame->Button37,  frame->Button21, frame->SpinCtrl3,
        frame->SpinCtrl5, frame->SpinCtrl4,   frame->Button20,   frame->TextCtrl20};
    for (wxToggleButton* toggle : frame->DigitalToggles) controls.push_back(toggle);
    // The pages are shown before anything is measured, because showing one can change its
    // controls: the usage list, for one, is complete only once the Keyboard page has been shown.
    for (int page = 4; page <= 6; ++page) {
        frame->Notebook1->SetSelection(page);
        Pump();
    }
    for (wxWindow* control : controls) {
        const wxSize minimum = GtkMinimum(control);
        EXPECT_LE(minimum.x, control->GetSize().x) << control->GetName() << " " << control->GetLabel();
        EXPECT_LE(minimum.y, control->GetSize().y) << control->GetName() << " " << control->GetLabel();
    }
    EXPECT_EQ(GtkWarnings(), std::vector<std::string>{});
}

wxImage ShowPageAndCapture(MireloFrame* frame, int page, const std::string& name) {
    frame->Notebook1->SetSelection(page);
    frame->Raise();
    // A free function cannot call the fixture's Pump(), so it runs its own rounds. Each drains
    // GTK's queue without blocking, then sleeps, which gives the display server about 150 ms in
    // all to draw the page.
    for (int i = 0; i < 3; ++i) {
        wxTheApp->ProcessPendingEvents();
        while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
        wxMilliSleep(50);
    }
    const wxImage shot = CaptureWindow(frame);
    SaveScreenshot(shot, name);
    return shot;
}

TEST_F(Look, DigitalTogglesShowOutputAndOcColours) {
    StartUp();
    frame->UpdateOutputState(0x00, 0x00, 0x01);  // output 1 on
    // The last byte holds the lowest outputs: 0x01 is output 1, and 0x03 is bits 0 and 1, outputs
    // 1 and 2. Output 1 is thus on and OC at once, output 2 only OC and output 3 neither, which
    // covers both label colours and both backgrounds.
    frame->UpdateOpenDrain(0x00, 0x00, 0x03);    // OC of outputs 1 and 2
    const wxImage shot = ShowPageAndCapture(frame, 5, "digital-page.png");
    const wxRect one = InShot(frame, frame->DigitalToggles[0]).Deflate(2);
    const wxRect two = InShot(frame, frame->DigitalToggles[1]).Deflate(2);
    const wxRect three = InShot(frame, frame->DigitalToggles[2]).Deflate(2);
    // The background fills most of a toggle, so 100 pixels are asked for; the label's thin strokes
    // leave few pixels of pure colour, so 4 are enough below.
    EXPECT_GE(PixelsOf(shot, one, wxColour(0, 255, 0)), 100) << "output 1 on";
    EXPECT_GE(PixelsOf(shot, two, wxColour(255, 255, 255)), 100) << "output 2 off";
    // Text pixels: the label's colour, anti-aliased edges aside.
    EXPECT_GE(PixelsOf(shot, one, wxColour(255, 0, 0)), 4) << "output 1 OC";
    EXPECT_GE(PixelsOf(shot, two, wxColour(255, 0, 0)), 4) << "output 2 OC";
    EXPECT_GE(PixelsOf(shot, three, wxColour(0, 0, 255)), 4) << "output 3 not OC";
    // Exactly none: a single red pixel would mean the OC colour had reached an output whose bit is
    // clear.
    EXPECT_EQ(PixelsOf(shot, three, wxColour(255, 0, 0)), 0);
}

TEST_F(Look, KeyboardPageShowsItsEditor) {
    StartUp();
    frame->ModifierBoxes[1]->SetValue(true);
    const wxImage shot = ShowPageAndCapture(frame, 4, "keyboard-page.png");
    // The chosen usage's name is drawn inside the choice, the key number in its label.
    EXPECT_GT(DarkPixels(shot, InShot(frame, frame->Choice2).Deflate(4)), 20);
    EXPECT_GT(DarkPixels(shot, InShot(frame, frame->StaticText5)), 10);
    for (wxCheckBox* box : frame->ModifierBoxes) {
        // The best size is the width the label needs, so a narrower box would cut its text off.
        EXPECT_GE(box->GetSize().x, box->GetBestSize().x) << box->GetLabel() << " shows its whole label";
    }
}

TEST_F(Look, DisplayPageShowsScreenTextAndSpins) {
    StartUp();
    // ChangeValue() fills the box without a text event, so this test looks at the drawing alone
    // and sets off no handler.
    frame->TextCtrl15->ChangeValue("HELLO COCKPIT\nLINE 2");
    frame->SpinCtrl4->SetValue(18);
    frame->TextCtrl20->ChangeValue("ALT 12500");
    const wxImage shot = ShowPageAndCapture(frame, 6, "display-page.png");
    const wxRect screen = InShot(frame, frame->TextCtrl15).Deflate(4);
    // At least half the area must be pure black, so 200 x 100 pixels would need 10000; the rest
    // leaves room for the letters. The yellow count then shows that the text is really drawn on
    // it.
    EXPECT_GE(PixelsOf(shot, screen, wxColour(0, 0, 0)), screen.width * screen.height / 2) << "black screen";
    EXPECT_GE(PixelsOf(shot, screen, wxColour(255, 255, 0)), 40) << "yellow text";
    EXPECT_GE(PixelsOf(shot, InShot(frame, frame->TextCtrl20).Deflate(4), wxColour(255, 255, 0)), 30);
    // Both digits of the column spin are drawn.
    EXPECT_GT(DarkPixels(shot, InShot(frame, frame->SpinCtrl4).Deflate(2)), 15);
}

}  // namespace

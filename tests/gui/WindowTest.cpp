// The window as built: title, sizes, pages, menu, about box, images.
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/menu.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/stattext.h>
#include <wx/statusbr.h>
#include <wx/textctrl.h>
#include <wx/tglbtn.h>

#include "FrameFixture.h"
#include "Version.h"

namespace {

using Window = FrameFixture;

TEST_F(Window, HasItsTitleSizeAndPagesInOrder) {
    StartUp();
    // The compiler joins the two literals, so TAVRIN_VERSION must be a string literal itself.
    EXPECT_EQ(frame->GetTitle(), "Tavrin - Configuration Tool - V " TAVRIN_VERSION);
    EXPECT_EQ(frame->GetClientSize(), wxSize(887, 520));
    EXPECT_EQ(frame->GetBackgroundColour(), wxColour(64, 0, 64));
    // Both arrays are indexed by page number: page 1 must be "Encoder" on (255, 128, 0). A page
    // moved or added needs the same change in both, and in the count below.
    const char* titles[] = {"Main", "Encoder", "Switch", "Analog", "Keyboard", "Digital", "Display"};
    const wxColour colours[] = {{208, 208, 208}, {255, 128, 0}, {0, 128, 192}, {240, 240, 240},
                                {255, 0, 0},     {32, 32, 32},  {128, 0, 128}};
    // Asserted, not just expected: with fewer pages the loop would ask the notebook for pages it
    // does not have.
    ASSERT_EQ(frame->Notebook1->GetPageCount(), 7u);
    for (size_t i = 0; i < 7; ++i) {
        EXPECT_EQ(frame->Notebook1->GetPageText(i), titles[i]);
        EXPECT_EQ(frame->Notebook1->GetPage(i)->GetBackgroundColour(), colours[i]);
    }
    EXPECT_EQ(frame->Notebook1->GetSelection(), 0);
    EXPECT_EQ(frame->StatusBar1->GetFieldsCount(), 1);
}

TEST_F(Window, MonitorAndSentBoxSitWhereTheLayoutPutsThem) {
    StartUp();
    // The rectangles are x, y, width, height. The monitor ends at 48 + 376 = 424, 8 pixels above
    // the sent box at 432, and the button's right edge, 340 + 20 = 360, matches the monitor's, 24
    // + 336.
    EXPECT_EQ(frame->TextCtrl1->GetRect(), wxRect(24, 48, 336, 376));
    EXPECT_EQ(frame->TextCtrl1->GetForegroundColour(), wxColour(255, 255, 0));
    EXPECT_EQ(frame->TextCtrl1->GetBackgroundColour(), wxColour(0, 0, 0));
    EXPECT_EQ(frame->TextCtrl32->GetRect(), wxRect(24, 432, 336, 23));
    EXPECT_EQ(frame->Button28->GetRect(), wxRect(340, 20, 20, 20));
    EXPECT_EQ(frame->Notebook1->GetRect(), wxRect(384, 24, 480, 432));
    EXPECT_EQ(frame->StaticText4->GetLabel(), "DIFF");
}

TEST_F(Window, MenuHasQuitAndAboutWithTheirKeys) {
    StartUp();
    wxMenuBar* bar = frame->GetMenuBar();
    ASSERT_EQ(bar->GetMenuCount(), 2u);
    EXPECT_EQ(bar->GetMenuLabel(0), "&File");
    EXPECT_EQ(bar->GetMenuLabel(1), "Help");
    // GetItemLabel keeps the part after the tab, from which wx makes the shortcut, so text and key
    // are checked together.
    EXPECT_EQ(bar->FindItem(MireloFrame::idMenuQuit)->GetItemLabel(), "Quit\tAlt-F4");
    EXPECT_EQ(bar->FindItem(MireloFrame::idMenuAbout)->GetItemLabel(), "About\tF1");
    EXPECT_EQ(bar->FindItem(MireloFrame::idMenuAbout)->GetHelp(), "Show info about this application");
}

TEST_F(Window, AboutShowsTheMakerBox) {
    StartUp();
    wxCommandEvent about(wxEVT_MENU, MireloFrame::idMenuAbout);
    // ProcessEvent returns after the handlers have run, so the recorded box can be read straight
    // away.
    frame->GetEventHandler()->ProcessEvent(about);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Mirelo by Korvane");
    EXPECT_EQ(boxes[0].caption, "Welcome to...");
    EXPECT_EQ(boxes[0].style, wxOK | wxCENTRE);
}

TEST_F(Window, QuitClosesTheWindow) {
    StartUp();
    bool closed = false;
    frame->Bind(wxEVT_CLOSE_WINDOW, [&](wxCloseEvent& event) {
        closed = true;
        EXPECT_TRUE(event.CanVeto()) << "closed without forcing";
        // A handler bound at run time comes before the frame's own. Without Skip the event would
        // end here and the window would not be closed.
        event.Skip();
    });
    wxCommandEvent quit(wxEVT_MENU, MireloFrame::idMenuQuit);
    frame->GetEventHandler()->ProcessEvent(quit);
    EXPECT_TRUE(closed);
    // wx puts off deleting a destroyed top-level window until its events are handled, so the
    // pointer is cleared before Pump can make it dangle.
    frame = nullptr;  // destroyed by closing
    Pump();
}

TEST_F(Window, ClearButtonEmptiesTheMonitorAndTheNextFrameStartsAFreshFirstLine) {
    StartUp();
    // Gives the button something to clear, under an identifier that differs from the later
    // frame's.
    adapter().Receive({0x100, {}});
    Tick();
    Click(frame->Button28);
    EXPECT_EQ(Monitor(), "");
    adapter().Receive({0x200, {}});
    Tick();
    // One line beginning with the new identifier shows that no old text and no blank line is left
    // before it.
    EXPECT_EQ(MonitorLines().size(), 1u);
    EXPECT_EQ(MonitorLines()[0].substr(0, 3), "200");
}

TEST_F(Window, ImagesAreSixteenByFifteen) {
    StartUp();
    for (wxBitmap* image :
         {frame->SquareGreenImg, frame->SquareImg, frame->UpImg, frame->DownImg, frame->UpBluImg, frame->DownBluImg}) {
        // Checked first because an invalid bitmap has no size to ask for.
        ASSERT_TRUE(image->IsOk());
        EXPECT_EQ(image->GetSize(), wxSize(16, 15));
    }
    const wxImage green = frame->SquareGreenImg->ConvertToImage();
    // In 16 by 15 pixels, (8, 7) lies in the middle: row 7 has seven rows above and seven below.
    // It therefore hits the drawn shape, while (0, 0) is background.
    EXPECT_EQ(wxColour(green.GetRed(8, 7), green.GetGreen(8, 7), green.GetBlue(8, 7)), wxColour(0, 255, 0));
    EXPECT_TRUE(green.IsTransparent(0, 0));
    const wxImage blue = frame->DownBluImg->ConvertToImage();
    EXPECT_EQ(wxColour(blue.GetRed(8, 7), blue.GetGreen(8, 7), blue.GetBlue(8, 7)), wxColour(0x41, 0x69, 0xE1));
    const wxImage up = frame->UpImg->ConvertToImage();
    // The same pixel, left of the middle and in the upper part, is opaque in one arrow and
    // transparent in the other, so arrows pointing the wrong way would fail here.
    EXPECT_FALSE(up.IsTransparent(4, 5)) << "the up arrow is wide near its top";
    EXPECT_TRUE(blue.IsTransparent(4, 5)) << "the down arrow is narrow near its top";
}

}  // namespace

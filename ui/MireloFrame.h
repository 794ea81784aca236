// The main window: monitor, notebook with the seven pages, menu, status bar and the polling timer.
#pragma once

#include <array>
#include <string>
#include <wx/frame.h>
#include <wx/stopwatch.h>
#include <wx/timer.h>

#include "bus/Requests.h"

class wxBitmap;
class wxBitmapButton;
class wxBookCtrlEvent;
class wxButton;
class wxChoice;
class wxFileDialog;
class wxNotebook;
class wxPanel;
class wxStaticBox;
class wxStaticText;
class wxStatusBar;
class wxTextCtrl;
class wxToggleButton;

class MireloFrame : public wxFrame, private requests::AnswerTargets {
public:
    MireloFrame(wxWindow* parent, wxWindowID id = -1);
    ~MireloFrame() override;

    // Identifiers, allocated at start-up in the order the window is described (Ids.cpp).
    static const long ID_TEXTCTRL1;
    static const long ID_NOTEBOOK1;
    static const long ID_PANEL1;
    static const long ID_PANEL2;
    static const long ID_PANEL3;
    static const long ID_PANEL4;
    static const long ID_PANEL5;
    static const long ID_PANEL6;
    static const long ID_PANEL7;
    static const long ID_STATICTEXT1;
    static const long ID_STATICTEXT2;
    static const long ID_STATICTEXT3;
    static const long ID_STATICTEXT4;
    static const long ID_BUTTON28;
    static const long ID_TEXTCTRL32;
    static const long idMenuQuit;
    static const long idMenuAbout;
    static const long ID_STATUSBAR1;
    static const long ID_TIMER1;
    // Main page
    static const long ID_STATICBOX30;
    static const long ID_TEXTCTRL23;
    static const long ID_TEXTCTRL24;
    static const long ID_TEXTCTRL25;
    static const long ID_TEXTCTRL26;
    static const long ID_TEXTCTRL27;
    static const long ID_TEXTCTRL28;
    static const long ID_TEXTCTRL29;
    static const long ID_TEXTCTRL30;
    static const long ID_TEXTCTRL31;
    static const long ID_STATICTEXT12;
    static const long ID_STATICTEXT13;
    static const long ID_STATICTEXT14;
    static const long ID_STATICTEXT15;
    static const long ID_STATICTEXT16;
    static const long ID_STATICTEXT17;
    static const long ID_STATICTEXT18;
    static const long ID_STATICTEXT19;
    static const long ID_STATICTEXT20;
    static const long ID_BUTTON27;
    static const long ID_BUTTON34;
    static const long ID_TOGGLEBUTTON25;
    static const long ID_TOGGLEBUTTON26;
    static const long ID_TOGGLEBUTTON27;
    static const long ID_TOGGLEBUTTON28;
    static const long ID_TOGGLEBUTTON29;
    static const long ID_TOGGLEBUTTON30;
    static const long ID_TOGGLEBUTTON31;
    static const long ID_TOGGLEBUTTON32;
    static const long ID_STATICTEXT22;
    static const long ID_TOGGLEBUTTON57;
    static const long ID_CHOICE3;
    static const long ID_CHOICE4;

    // Frame-level handlers
    void OnQuit(wxCommandEvent& event);
    void OnAbout(wxCommandEvent& event);
    void OnClearDisplayClick(wxCommandEvent& event);
    void OnTxStringText(wxCommandEvent& event);
    void OnNotebook1PageChanged(wxBookCtrlEvent& event);

    // Polling loop
    void OnTimer1Trigger(wxTimerEvent& event);

    // Adapter link
    bool AppInit();
    bool FindDevice();
    bool Write_Report();
    void ReopenAdapter();

    // Main page
    void OnSendMessageClick(wxCommandEvent& event);
    void OnResetDeviceClick(wxCommandEvent& event);
    void OnXCanToggle(wxCommandEvent& event);
    void OnXNodeToggle(wxCommandEvent& event);
    void OnXTypeToggle(wxCommandEvent& event);
    void OnXServiceToggle(wxCommandEvent& event);
    void OnXMessageToggle(wxCommandEvent& event);
    void OnXData1Toggle(wxCommandEvent& event);
    void OnXData2Toggle(wxCommandEvent& event);
    void OnXData3Toggle(wxCommandEvent& event);
    void OnXData4Toggle(wxCommandEvent& event);
    void OnTypeCtrlSelect(wxCommandEvent& event);
    void OnServiceCtrlSelect(wxCommandEvent& event);
    bool SendCANMessage();
    void ShowOutputString();
    void ClearVars();

    // Answers and module traffic handed over by the polling loop
    bool UpdateParameter() override;
    void UpdateKeys() override;
    void SeekModule(unsigned int type) override;
    void UpdateOpenDrain(uint8_t b4, uint8_t b5, uint8_t b6) override;
    void UpdateOutputState(uint8_t b4, uint8_t b5, uint8_t b6) override;
    void UpdateSwitchStates(uint8_t b4, uint8_t b5, uint8_t b6) override;
    void CheckModuleData();
    void ClearUpDown();

    // Status, monitor and boxes
    void SetStatus(const wxString& text);
    void AppendToMonitor(const wxString& text);
    void ClearMonitor();
    void ShowMessage(const wxString& text, const wxString& caption);

    // Controls
    wxTextCtrl* TextCtrl1 = nullptr;  // monitor
    wxNotebook* Notebook1 = nullptr;
    wxPanel* Panel1 = nullptr;
    wxPanel* Panel2 = nullptr;
    wxPanel* Panel3 = nullptr;
    wxPanel* Panel4 = nullptr;
    wxPanel* Panel5 = nullptr;
    wxPanel* Panel6 = nullptr;
    wxPanel* Panel7 = nullptr;
    wxStaticText* StaticText1 = nullptr;
    wxStaticText* StaticText2 = nullptr;
    wxStaticText* StaticText3 = nullptr;
    wxStaticText* StaticText4 = nullptr;
    wxButton* Button28 = nullptr;        // clear monitor
    wxTextCtrl* TextCtrl32 = nullptr;    // sent frame
    wxStatusBar* StatusBar1 = nullptr;
    wxTimer Timer1;
    wxStopWatch ResponseStopWatch;

    // Main page controls
    wxStaticBox* StaticBox30 = nullptr;
    wxTextCtrl* TextCtrl23 = nullptr;
    wxTextCtrl* TextCtrl24 = nullptr;
    wxTextCtrl* TextCtrl25 = nullptr;
    wxTextCtrl* TextCtrl26 = nullptr;
    wxTextCtrl* TextCtrl27 = nullptr;
    wxTextCtrl* TextCtrl28 = nullptr;
    wxTextCtrl* TextCtrl29 = nullptr;
    wxTextCtrl* TextCtrl30 = nullptr;
    wxTextCtrl* TextCtrl31 = nullptr;
    wxButton* Button27 = nullptr;  // Send Message
    wxButton* Button34 = nullptr;  // Reset
    wxToggleButton* ToggleButton25 = nullptr;
    wxToggleButton* ToggleButton26 = nullptr;
    wxToggleButton* ToggleButton27 = nullptr;
    wxToggleButton* ToggleButton28 = nullptr;
    wxToggleButton* ToggleButton29 = nullptr;
    wxToggleButton* ToggleButton30 = nullptr;
    wxToggleButton* ToggleButton31 = nullptr;
    wxToggleButton* ToggleButton32 = nullptr;
    wxToggleButton* ToggleButton57 = nullptr;
    wxChoice* Choice3 = nullptr;  // data type
    wxChoice* Choice4 = nullptr;  // service code

    // Encoder button images, shared by the 24 encoder buttons
    wxBitmap* SquareGreenImg = nullptr;
    wxBitmap* SquareImg = nullptr;
    wxBitmap* UpImg = nullptr;
    wxBitmap* DownImg = nullptr;
    wxBitmap* UpBluImg = nullptr;
    wxBitmap* DownBluImg = nullptr;

    // The 24 encoder bitmap buttons: push, up, down for encoder 1, then encoder 2, ...
    std::array<wxBitmapButton*, 24> EncoderButtons{};

    wxFileDialog* FileDialogOpen = nullptr;
    wxFileDialog* FileDialogSave = nullptr;

private:
    struct ComposerField {
        wxTextCtrl* text;
        wxToggleButton* hex;
        const char* name;
        int hex_digits;
    };

    void BuildFrameControls();
    void BuildMenuAndStatusBar();
    void BuildImages();
    void BuildPages();
    wxPanel* BuildMainPage(wxWindow* parent);
    void BindFrameEvents();
    void BindMainPage();

    void CompleteStartUp();
    void ApplyIdleEncoderImages();
    void ReadWaitingReports();
    void HandleInputReport();
    void CheckAnswerTimeout();
    void FlushMonitor();

    std::array<ComposerField, 9> ComposerFields() const;
    void ConvertFieldBase(const ComposerField& field);
    void WriteChoiceCode(const ComposerField& field, int code);

    void PauseResponseStopwatch() override;
    void RepeatMonitorLine() override;

    wxString* monitor_batch_ = nullptr;  // lines of the running tick, appended to the monitor in one go
    std::string last_monitor_line_;
};

// A top-level window made from a designed layout, holding child controls.
#pragma once

#include <windows.h>

#include <functional>
#include <initializer_list>
#include <vector>

#include "Control.h"
#include "Edit.h"

namespace quantilo::toolkit {

// Where a form appears: poDefaultPosOnly lets the window system choose the
// position, as for any new overlapped window; the designed size is kept.
enum TPosition { poDefaultPosOnly };

enum TWindowState { wsNormal, wsMinimized, wsMaximized };

struct TFormDesign {
    const char* ClassName;
    const char* Caption;
    int ClientWidth;
    int ClientHeight;
    TFontDesign Font;
    int DesignTextHeight;  // the font's text height the layout was made for
    TPosition Position;
    const char* IconResource;
};

class TForm {
public:
    explicit TForm(const TFormDesign& design);
    virtual ~TForm();
    TForm(const TForm&) = delete;
    TForm& operator=(const TForm&) = delete;

    std::function<void(TForm& sender)> OnCreate;
    std::function<void(TForm& sender)> OnDestroy;
    // Reached only while no control has the focus.
    TKeyEvent OnKeyDown;

    TWindowState WindowState = wsNormal;

    // The window, created on the first request.
    HWND Handle();
    bool HandleAllocated() const { return FHandle != nullptr; }
    bool Visible() const { return FHandle != nullptr && IsWindowVisible(FHandle); }
    void SetVisible(bool visible);
    // Runs OnCreate, reporting its failure, and makes sure the window exists.
    void RunCreate();
    // Destroys the window, running OnDestroy while it still exists.
    void DestroyHandle();

    HFONT Font() const { return FFont; }

    // Tab and Shift+Tab move the focus among the tab stops; true when taken.
    bool PreprocessMessage(const MSG& message);

    static TForm* FromHandle(HWND window);

protected:
    // Every message to the window passes through here first.
    virtual LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam);

    // The controls in the order their windows are created (and read by
    // screen readers), and the edit boxes in tab order.
    void SetControls(std::initializer_list<TControl*> creationOrder);
    void SetTabOrder(std::initializer_list<TEdit*> tabOrder);

private:
    friend class TEdit;
    // Pixels of the current screen for a length in design pixels.
    int Scale(int designPixels) const { return MulDiv(designPixels, FScaleNumerator, FScaleDenominator); }
    void CreateHandle();
    void ComputeScale();
    void CreateControls();
    void FocusControl(TEdit& edit, bool selectAll);
    void SelectNext(bool forward);
    void ControlFocused(TEdit& edit) { FActiveControl = &edit; }
    TControl* ControlFromHandle(HWND window) const;

    LRESULT HandleCommand(WPARAM wParam, LPARAM lParam);
    LRESULT HandleControlColor(HDC dc);
    LRESULT HandleDrawItem(const DRAWITEMSTRUCT& item);
    LRESULT HandleActivate(WPARAM wParam, LPARAM lParam);
    LRESULT HandleKeyDown(WPARAM wParam, LPARAM lParam);
    LRESULT HandleClose();
    static LRESULT CALLBACK StaticWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    const TFormDesign FDesign;
    HWND FHandle = nullptr;
    HFONT FFont = nullptr;
    HICON FIcon = nullptr;
    int FDpi = 96;
    int FScaleNumerator = 1;
    int FScaleDenominator = 1;
    std::vector<TControl*> FControls;
    std::vector<TEdit*> FTabOrder;
    TEdit* FActiveControl = nullptr;
};

}  // namespace quantilo::toolkit

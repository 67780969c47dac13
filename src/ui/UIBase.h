#pragma once

#include <map>
#include <string>

#include "engine/scene/Component.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Weak.h"
#include "ui/RequiredNodes.h"
#include "ui/UIHandlerTable.h"

namespace engine {
class Canvas;
}

/// Base of every page. The page component sits on an empty holder object under the UI root;
/// its look (the visual) is a clone of the page's template, placed under the holder once the
/// template has loaded. Pages find their widgets below `mUIShowObj`, wire their handlers in
/// OnLoadedUIObj, test bShowUILoaded() before touching widgets and drop their references in
/// OnAutoRelease.
class UIBase : public engine::Component {
public:
    UIBase();
    ~UIBase() override;

    /// The canvas on the visual's own object, or empty.
    engine::Weak<engine::Canvas> _mCanvas;
    /// Kept for pages that scale their canvas themselves; the framework leaves it empty.
    engine::Weak<engine::Component> _mCanvasScaler;
    /// Sorting-order offset requested for this page.
    int _miUIOder = 0;
    /// The canvas's own sorting order, captured when the visual arrives.
    int _miOriginOder = 0;
    /// Every button, text and image control under the holder, by object name.
    std::map<std::string, engine::Weak<engine::SceneObject>> mDicBtns;
    std::map<std::string, engine::Weak<engine::SceneObject>> mDicTexts;
    std::map<std::string, engine::Weak<engine::SceneObject>> mDicImages;
    /// The page visual, once loaded.
    engine::Weak<engine::SceneObject> mUIShowObj;
    /// The visual is loaded and set up.
    bool _mbShowUILoaded = false;
    /// Must also be true for the page to count as loaded.
    bool isPreLoaded = false;
    /// What held the remote's focus when the page opened (the button that opened it, as a
    /// rule); it gets the focus back when the page closes.
    engine::Weak<engine::SceneObject> _mFocusBeforeOpen;

    /// The visual is loaded and the page is ready to be touched.
    bool bShowUILoaded() const { return _mbShowUILoaded && isPreLoaded; }

    /// Called once, right after the visual is set up; pages look up their widgets here and
    /// end by calling OnLoadedUIObj.
    virtual void OnAutoLoadedUIObj() {}
    /// Where a page wires its handlers.
    virtual void OnLoadedUIObj() {}
    /// Called every time the page is opened.
    virtual void refresh() {}
    /// Called when the page leaves the registry; pages call OnRelease, then drop references.
    virtual void OnAutoRelease() = 0;
    /// The page's own release work.
    virtual void OnRelease() = 0;

    /// What the remote's Back key does while this page is on top. The game page's Back opens
    /// the exit page (InputAddition); the pages over it go back the way their own button does.
    virtual void onBackKey() {}

    /// The methods that can be called on this page by name.
    virtual const UIHandlerTable& uiHandlers() const;

    /// The nodes this page finds below its visual; a template without one of them is
    /// refused when it arrives, and the page stays without a visual.
    virtual const RequiredNodes& requiredNodes() const;

    /// Sets the sorting-order offset; applied to the canvas now or when the visual arrives.
    void setCanvasOder(int ioder);
    /// Marks the visual loaded, takes its canvas and builds the control maps.
    void _OnLoadedShowUI();

private:
    void _InitAllDicCom();
};

#pragma once

#include "ui/UIBase.h"

/// One item of a recycling scroll list: a page whose index is free for the list's owner.
class GridItem : public UIBase {
public:
    /// For the owner's use; the list never sets it.
    int _index = 0;

    void OnAutoLoadedUIObj() override {}
    void OnLoadedUIObj() override {}
    void OnAutoRelease() override {}
    void OnRelease() override {}
};

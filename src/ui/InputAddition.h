#pragma once

#include "engine/scene/Component.h"

/// The Back key during play: on the game page (its title screen included) Back opens the
/// exit page; on every other page it does nothing here. It lives on the start-up object.
class InputAddition : public engine::Component {
protected:
    void update() override;
};

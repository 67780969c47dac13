#pragma once

#include "engine/base/Signal.h"
#include "engine/scene/Component.h"
#include "engine/scene/ComponentRegistry.h"

/// A test handler for a button: a press writes a line to the engine log. Placed on a
/// template's button, it binds itself to that button's clicks.
class Exit : public engine::Cloneable<Exit> {
public:
    Exit() = default;
    /// A copy binds to the button of its own object when it starts.
    Exit(const Exit& other) : Cloneable(other) {}

    /// Writes "你点击了按钮" to the engine log.
    void OnMyClick();

    /// Lets templates name "Exit" (it has no fields).
    static void registerType(engine::ComponentRegistry& registry);

protected:
    void start() override;

private:
    engine::Connection m_click;
};

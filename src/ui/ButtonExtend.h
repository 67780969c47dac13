#pragma once

#include <string>

#include "engine/scene/Component.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Weak.h"

/// Shows a button's selection mark while the button holds the UI focus, so that a player with
/// a remote sees which button OK will press. The mark is the child "SelectedMark" unless the
/// template names another object below the button.
class ButtonExtend : public engine::Cloneable<ButtonExtend> {
public:
    /// The mark; taken from the child "SelectedMark" at start when not set.
    engine::Weak<engine::SceneObject> SelectedMark;

    /// Path below the button of the mark that start looks for.
    std::string markPath = "SelectedMark";

    void remapReferences(const engine::CloneMap& map) override;

    /// Lets templates name "ButtonExtend", with an optional "selectedMark" path.
    static void registerType(engine::ComponentRegistry& registry);

protected:
    void start() override;
    void update() override;
};

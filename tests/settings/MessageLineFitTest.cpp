// A long failure from the account service stays on the registration panel's message line at
// every screen shape the game runs on: it wraps or shortens, it never runs past the line.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/render/Renderer.h"
#include "engine/scene/RectLayout.h"
#include "engine/ui/UiCollector.h"
#include "settings/RegistrationWorld.h"

namespace {

// Starts the game anew for each of five screen sizes, has the account service answer the code
// request with a long text, and compares where the message's pixels fall with where the message
// line and the panel lie. redInk finds the pixels by scanning the rendered frame for the message's
// colour, and screenBox projects an object's layout rectangle into the same pixel space. The fault
// must be set before the click, and a frame must pass after the answer, or the scan reads an image
// without the new message.
struct PixelBox {
    int left, top, right, bottom;  // inclusive
    // A box that found nothing is inverted. redInk starts with left = width and right = -1 and
    // moves all four edges together, so checking one axis is enough.
    bool empty() const { return right < left; }
};

class MessageLineFitTest : public RegistrationWorld {
protected:
    /// The object's rectangle on the screen, in pixels.
    PixelBox screenBox(const std::string& path) {
        engine::SceneObject* found = object(path);
        EXPECT_NE(found, nullptr) << path;
        const engine::Rect rect = engine::RectLayout::objectRect(*found);
        // Two opposite corners are converted and then sorted with min and max, so the box comes
        // out the right way round even if the vertical axis flips between the object's space and
        // pixels.
        const engine::Vec2 a = engine::UiCollector::localToPixel(*found, {rect.x, rect.y});
        const engine::Vec2 b =
            engine::UiCollector::localToPixel(*found, {rect.x + rect.width, rect.y + rect.height});
        return {static_cast<int>(std::min(a.x, b.x)), static_cast<int>(std::min(a.y, b.y)),
                static_cast<int>(std::max(a.x, b.x)), static_cast<int>(std::max(a.y, b.y))};
    }

    /// Where the message line's red ink (#FF6B6B, blended at its edges) is on the screen.
    PixelBox redInk(int width, int height) {
        engine::Renderer& renderer = *app->app().runtime().stage<engine::Renderer>();
        // The first match at (x, y) replaces all four start values, since x is below width and
        // above -1.
        PixelBox ink{width, height, -1, -1};
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const engine::Color seen = renderer.pixelAt(x, y);
                // #FF6B6B is about 1.0, 0.42, 0.42. The margins let blended edge pixels count,
                // while white text fails on green and blue.
                if (seen.r > 0.7f && seen.g < 0.55f && seen.b < 0.55f) {
                    ink = {std::min(ink.left, x), std::min(ink.top, y), std::max(ink.right, x),
                           std::max(ink.bottom, y)};
                }
            }
        }
        return ink;
    }
};

TEST_F(MessageLineFitTest, ALongFailureStaysOnTheMessageLineAtEveryScreenShape) {
    struct Shape {
        int width, height;
    };
    const Shape shapes[] = {{1280, 720}, {1920, 1080}, {2340, 1080}, {1024, 768}, {720, 1280}};
    const std::string words =
        "the upstream gateway refused the request because the verification quota for this "
        "number was exhausted, try again later or contact support";
    // Sixty columns of broad Latin letters are wider than the line and wrap onto a second
    // line below the step's own line.
    const std::string unbroken(400, 'x');
    const std::string broad(400, 'W');
    const std::string chinese = [] {
        std::string text;
        for (int i = 0; i < 80; ++i) {
            text += "验证服务暂时不可用";
        }
        return text;
    }();
    const std::string bodies[] = {words, unbroken, broad, chinese};
    for (const Shape& shape : shapes) {
        const std::string screen = std::to_string(shape.width) + "x" + std::to_string(shape.height);
        start(VORNEX_BUILD_DIR, shape.width, shape.height);
        page = openPage();
        ASSERT_NE(page, nullptr) << screen;
        for (const std::string& body : bodies) {
            // In UTF-8 these Chinese characters take three bytes, so twelve bytes are four whole
            // characters and the trace text is not cut inside one.
            SCOPED_TRACE(screen + ", failure " + body.substr(0, 12));
            // The status is 200, so it is the plain text body, not an error status, that makes the
            // request fail.
            service.setFault("/v1/phone/verify", account_service::Fault{200, body, "text/plain"});
            fill("region/NumberInputField", kNumber);
            clickAndWait("bg/Login/region/Button");
            ASSERT_FALSE(message().empty());
            app->frames(1);
            const engine::Screen& shown = app->app().runtime().screen();
            const PixelBox ink = redInk(shown.renderWidth(), shown.renderHeight());
            ASSERT_FALSE(ink.empty()) << "the message is drawn";
            const PixelBox line = screenBox("bg/Login/codeError");
            const PixelBox panel = screenBox("bg");
            EXPECT_TRUE(ink.left >= line.left && ink.right <= line.right && ink.top >= line.top &&
                        ink.bottom <= line.bottom)
                << "the message (" << ink.left << "," << ink.top << ")-(" << ink.right << ","
                << ink.bottom << ") runs past its line (" << line.left << "," << line.top << ")-("
                << line.right << "," << line.bottom << "): " << message();
            // Checked apart from the line, because a line that itself reached outside the panel
            // would pass the first check.
            EXPECT_TRUE(ink.left >= panel.left && ink.right <= panel.right &&
                        ink.top >= panel.top && ink.bottom <= panel.bottom)
                << "the message runs past the panel: " << message();
        }
    }
}

}  // namespace

// The live screen in an SDL2 host window. A helper thread waits on the device's screen-change
// counter and wakes the window's event loop, which composes the screen anew; the loop also
// wakes once a second and composes again when the title bar's clock has moved to a new minute. Keys
// map to the device's keys (F1 and F2 the soft keys, Esc and Backspace Back, the arrows, Enter the
// action key, Home); typed digits and letters arrive as text; on a Pocket PC a click is a tap.
#include <SDL.h>

#include <atomic>
#include <cstdlib>
#include <optional>
#include <thread>

#include "device/display.h"
#include "device/input.h"
#include "device/profile.h"
#include "device/screen_surfaces.h"
#include "device/utf16.h"
#include "sysinfoapi.h"
#include "winuser.h"

namespace device {
namespace {

// The device clock's minute of the day.
int MinuteNow() {
    SYSTEMTIME now{};
    GetLocalTime(&now);
    return now.wHour * 60 + now.wMinute;
}

// Digits and letters yield no value here: they reach the device through SDL_TEXTINPUT instead, so
// mapping them here too would send them twice.
std::optional<UINT> DeviceKey(SDL_Keycode key) {
    switch (key) {
        case SDLK_F1:
            return VK_TSOFT1;
        case SDLK_F2:
            return VK_TSOFT2;
        case SDLK_ESCAPE:
        case SDLK_BACKSPACE:
            return VK_TBACK;
        case SDLK_UP:
            return VK_TUP;
        case SDLK_DOWN:
            return VK_TDOWN;
        case SDLK_LEFT:
            return VK_TLEFT;
        case SDLK_RIGHT:
            return VK_TRIGHT;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return VK_TACTION;
        case SDLK_HOME:
            return VK_THOME;
        default:
            return std::nullopt;
    }
}

// Goes through the text one UTF-16 unit at a time. A unit that has a device key is sent as a press
// and an immediate release, since a text event carries no key-up; other units are sent as
// characters.
void TypeText(const char* utf8) {
    for (char16_t character : ToUtf16(utf8)) {
        UINT key = 0;
        if (KeyForCharacter(character, &key)) {
            SendKeyToForeground(key, true);
            SendKeyToForeground(key, false);
        } else {
            SendCharacterToForeground(character);
        }
    }
}

// Owns the SDL window, renderer and texture, so it has to be destroyed before SDL_Quit. After
// construction ok() must be checked, because Present uses the renderer and texture without testing
// them.
class LiveWindow {
  public:
    LiveWindow(int scale, std::string* error) : scale_(scale) {
        // The hint is read when a texture is created, so it is set first; "0" picks nearest-pixel
        // scaling, which keeps enlarged device pixels sharp.
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
        const Profile& profile = CurrentProfile();
        std::string title = "Quorvel device - " + profile.name;
        window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                   profile.screenWidth * scale, profile.screenHeight * scale, 0);
        // Each step runs only if the one before it succeeded, so a null texture_ stands for a
        // failure at any of the three.
        if (window_ != nullptr) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
        if (renderer_ != nullptr) {
            // The texture keeps the device's size and SDL_RenderCopy stretches it: a 240x320
            // screen at scale 2 fills a 480x640 window.
            texture_ =
                SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                  profile.screenWidth, profile.screenHeight);
        }
        if (texture_ == nullptr) *error = std::string("cannot open the window: ") + SDL_GetError();
        tapping_ = profile.platformType == u"PocketPC";
    }
    ~LiveWindow() {
        // Destruction runs in reverse order of creation, because the texture belongs to the
        // renderer and the renderer draws to the window.
        if (texture_ != nullptr) SDL_DestroyTexture(texture_);
        if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
        if (window_ != nullptr) SDL_DestroyWindow(window_);
    }
    LiveWindow(const LiveWindow&) = delete;
    LiveWindow& operator=(const LiveWindow&) = delete;

    bool ok() const { return texture_ != nullptr; }

    void Present() {
        ScreenImage image = ComposeScreen();
        SDL_UpdateTexture(texture_, nullptr, image.pixels.data(), image.width * 4);
        SDL_RenderClear(renderer_);
        SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
        SDL_RenderPresent(renderer_);
    }

    // False when the window was closed.
    bool Handle(const SDL_Event& event) {
        switch (event.type) {
            case SDL_QUIT:
                return false;
            case SDL_WINDOWEVENT:
                if (event.window.event == SDL_WINDOWEVENT_CLOSE) return false;
                if (event.window.event == SDL_WINDOWEVENT_EXPOSED) Present();
                return true;
            case SDL_KEYDOWN:
            case SDL_KEYUP:
                if (std::optional<UINT> key = DeviceKey(event.key.keysym.sym)) {
                    // SDL repeats key-down events while a key is held, so a held key is sent as
                    // repeated presses.
                    SendKeyToForeground(*key, event.type == SDL_KEYDOWN);
                }
                return true;
            case SDL_TEXTINPUT:
                TypeText(event.text.text);
                return true;
            case SDL_MOUSEBUTTONDOWN:
                if (tapping_ && event.button.button == SDL_BUTTON_LEFT) {
                    // Integer division maps every host pixel of an enlarged device pixel to that
                    // pixel: at scale 3, x = 100 becomes 33.
                    TapScreen(event.button.x / scale_, event.button.y / scale_);
                }
                return true;
            default:
                return true;
        }
    }

  private:
    int scale_;
    bool tapping_ = false;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
};

}  // namespace

int RunLiveScreen(int scale, std::string* error) {
    if (std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr) {
        *error = "no display to show the screen on (DISPLAY is not set)";
        return 1;
    }
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        *error = std::string("no display to show the screen on: ") + SDL_GetError();
        return 1;
    }
    int status = 0;
    {
        // The enclosing block ends the window's life before SDL_Quit runs.
        LiveWindow live(scale, error);
        if (!live.ok()) {
            status = 1;
        } else {
            const Uint32 changed = SDL_RegisterEvents(1);
            std::atomic<bool> stop{false};
            // The watcher only pushes events, which SDL allows from other threads; composing and
            // drawing stay on the calling thread.
            std::thread watcher([&] {
                std::uint32_t seen = ScreenChangeCount();
                while (!stop.load()) {
                    // The bounded wait lets the loop look at stop again even if the screen never
                    // changes.
                    if (!WaitForScreenChange(seen, 1000)) continue;
                    seen = ScreenChangeCount();
                    SDL_Event event{};
                    event.type = changed;
                    SDL_PushEvent(&event);
                }
            });
            SDL_StartTextInput();
            live.Present();
            int minute = MinuteNow();
            for (bool open = true; open;) {
                SDL_Event event;
                if (!SDL_WaitEventTimeout(&event, 1000)) {
                    // Reached when a wait ends without an event. Comparing with != also catches
                    // midnight, when the value goes from 1439 to 0.
                    if (MinuteNow() != minute) {
                        minute = MinuteNow();
                        live.Present();
                    }
                    continue;
                }
                if (event.type == changed) {
                    SDL_Event more;  // a burst of changes: one composition
                    // Removes only this event type, so queued input stays for later turns.
                    while (SDL_PeepEvents(&more, 1, SDL_GETEVENT, changed, changed) > 0) {
                    }
                    live.Present();
                    continue;
                }
                open = live.Handle(event);
            }
            // The thread captures these locals by reference, so it must be joined before they go
            // out of scope; the join may last until its current wait ends.
            stop = true;
            watcher.join();
        }
    }
    SDL_Quit();
    return status;
}

}  // namespace device

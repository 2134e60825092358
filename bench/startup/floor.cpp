// calcul_floor: the least an SDL2 program can do to show one frame in a
// window, in the way Calcul shows its frames (the window surface, no
// accelerated renderer). Its start-up time is the floor that Calcul's is
// measured against. Runs until the window is closed or it gets SIGTERM.
#include <SDL.h>

namespace {

// Something that is plainly not a uniform fill: a white ground, a pale grey
// box with a black outline.
void drawFrame(SDL_Surface* s) {
    const Uint32 white = SDL_MapRGB(s->format, 255, 255, 255);
    const Uint32 grey = SDL_MapRGB(s->format, 204, 204, 204);
    const Uint32 black = SDL_MapRGB(s->format, 0, 0, 0);
    SDL_FillRect(s, nullptr, white);
    const SDL_Rect outline{70, 90, 500, 300};
    const SDL_Rect inside{71, 91, 498, 298};
    SDL_FillRect(s, &outline, black);
    SDL_FillRect(s, &inside, grey);
}

}  // namespace

int main(int, char**) {
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        return 1;
    }
    SDL_Window* window =
        SDL_CreateWindow("floor", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 640, 480, 0);
    if (window == nullptr) {
        SDL_Quit();
        return 1;
    }
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    if (surface != nullptr) {
        drawFrame(surface);
        SDL_UpdateWindowSurface(window);
    }
    SDL_Event ev;
    while (SDL_WaitEvent(&ev) != 0) {
        if (ev.type == SDL_QUIT) {
            break;
        }
        if (ev.type == SDL_WINDOWEVENT && ev.window.event == SDL_WINDOWEVENT_EXPOSED) {
            SDL_UpdateWindowSurface(window);
        }
    }
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}

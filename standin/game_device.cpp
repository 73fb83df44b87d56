/*
 * Opens a window with a Direct3D 9 device on it, aims a camera at a scene, and reads the drawn
 * picture back into memory. Creation fills a GameDevice that the other functions share, so it has
 * to succeed before they are used. Setting the camera stores the view and projection matrices
 * there and hands the same ones to the device, which lets a world point be projected on the CPU to
 * the pixel where the device draws it. Projection therefore needs the camera set first.
 */
#include "standin/game_device.h"

#include <cmath>

#include "standin/system_dlls.h"

static GameVector Sub(GameVector a, GameVector b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
static GameVector Cross(GameVector a, GameVector b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
static float Dot(GameVector a, GameVector b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
// The vector must not have zero length, since its length is the divisor.
static GameVector Normal(GameVector a) {
  float n = std::sqrt(Dot(a, a));
  return {a.x / n, a.y / n, a.z / n};
}

typedef IDirect3D9*(WINAPI* Direct3DCreate9Function)(UINT);

// The DLL stays loaded after a successful call, because the code behind the returned object lives
// in it. Null means that the DLL or its entry point was not found.
static IDirect3D9* CreateDirect3D() {
  HMODULE d3d9 = LoadSystemDll(L"d3d9.dll");
  if (d3d9 == nullptr) return nullptr;
  Direct3DCreate9Function create =
      reinterpret_cast<Direct3DCreate9Function>(reinterpret_cast<void*>(GetProcAddress(d3d9, "Direct3DCreate9")));
  return create != nullptr ? create(D3D_SDK_VERSION) : nullptr;
}

// On false, whatever was already made stays in game, and ReleaseGameDevice can free it because the
// fields not reached are null.
bool CreateGameDevice(GameDevice* game, UINT width, UINT height, bool visible, bool lockableDepth,
                      const GameWindowPlace* place) {
  *game = GameDevice{};
  game->width = width;
  game->height = height;
  WNDCLASSA windowClass = {};
  windowClass.lpfnWndProc = DefWindowProcA;
  windowClass.hInstance = GetModuleHandleA(nullptr);
  windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
  windowClass.lpszClassName = "GlowmarkersGameWindow";
  RegisterClassA(&windowClass);
  RECT rect = {0, 0, static_cast<LONG>(width), static_cast<LONG>(height)};
  // Grows the rectangle so that the client area, not the whole window, is width by height; left
  // and top turn negative, hence the subtractions below.
  AdjustWindowRect(&rect, WS_OVERLAPPEDWINDOW, FALSE);
  game->window = CreateWindowA("GlowmarkersGameWindow", "Glowmarkers", WS_OVERLAPPEDWINDOW,
                               place != nullptr ? place->x : CW_USEDEFAULT, place != nullptr ? place->y : CW_USEDEFAULT,
                               rect.right - rect.left, rect.bottom - rect.top, nullptr, nullptr, windowClass.hInstance,
                               nullptr);
  if (game->window == nullptr) return false;
  if (visible) ShowWindow(game->window, place != nullptr && place->maximized ? SW_SHOWMAXIMIZED : SW_SHOW);
  game->d3d = CreateDirect3D();
  if (game->d3d == nullptr) return false;
  D3DPRESENT_PARAMETERS present = {};
  present.BackBufferWidth = width;
  present.BackBufferHeight = height;
  present.BackBufferFormat = D3DFMT_X8R8G8B8;
  present.BackBufferCount = 1;
  // With this swap effect the back buffer's contents are undefined after Present, so pixels have
  // to be read back before it.
  present.SwapEffect = D3DSWAPEFFECT_DISCARD;
  present.hDeviceWindow = game->window;
  present.Windowed = TRUE;
  present.EnableAutoDepthStencil = TRUE;
  // The lockable format lets the CPU read depth but has no stencil bits; the other has 8 of them.
  present.AutoDepthStencilFormat = lockableDepth ? D3DFMT_D16_LOCKABLE : D3DFMT_D24S8;
  present.PresentationInterval = D3DPRESENT_INTERVAL_ONE;
  return SUCCEEDED(game->d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, game->window,
                                           D3DCREATE_SOFTWARE_VERTEXPROCESSING, &present, &game->device));
}

// The reset at the end makes a second call harmless.
void ReleaseGameDevice(GameDevice* game) {
  if (game->device != nullptr) game->device->Release();
  if (game->d3d != nullptr) game->d3d->Release();
  if (game->window != nullptr) DestroyWindow(game->window);
  *game = GameDevice{};
}

// eye and at must differ, and the line between them must not be vertical, or a zero vector would
// be normalised.
void SetGameCamera(GameDevice* game, GameVector eye, GameVector at, float fovY) {
  // The game's world is right-handed with z up: screen right is forward × up.
  GameVector z = Normal(Sub(at, eye));
  GameVector x = Normal(Cross(z, GameVector{0, 0, 1}));
  // Already of unit length, as x and z are perpendicular unit vectors. Looking along +y gives x =
  // (1, 0, 0) and y = (0, 0, 1), the world's up.
  GameVector y = Cross(x, z);
  game->view = D3DMATRIX{{{x.x, y.x, z.x, 0, x.y, y.y, z.y, 0, x.z, y.z, z.z, 0,
                           -Dot(x, eye), -Dot(y, eye), -Dot(z, eye), 1}}};
  float zn = 0.5f, zf = 500.0f;
  // At 800 by 600 and a fovY of 90 degrees, ys is 1 and xs 0.75, so shapes keep their proportions.
  float ys = 1.0f / std::tan(fovY / 2), xs = ys * static_cast<float>(game->height) / static_cast<float>(game->width);
  // Depth runs from 0 at zn to 1 at zf, and w takes the distance along the view direction.
  game->projection = D3DMATRIX{{{xs, 0, 0, 0, 0, ys, 0, 0, 0, 0, zf / (zf - zn), 1, 0, 0, -zn * zf / (zf - zn), 0}}};
  game->device->SetTransform(D3DTS_VIEW, &game->view);
  game->device->SetTransform(D3DTS_PROJECTION, &game->projection);
}

// The point must lie in front of the camera: c[3] is its distance forward, zero in the eye's own
// plane. y is flipped because pixel rows count downwards. A point straight ahead lands at 400, 300
// in an 800 by 600 picture.
void ProjectToScreen(const GameDevice& game, GameVector p, int* x, int* y) {
  float v[4] = {p.x, p.y, p.z, 1}, t[4], c[4];
  for (int j = 0; j < 4; ++j)
    t[j] = v[0] * game.view.m[0][j] + v[1] * game.view.m[1][j] + v[2] * game.view.m[2][j] + v[3] * game.view.m[3][j];
  for (int j = 0; j < 4; ++j)
    c[j] = t[0] * game.projection.m[0][j] + t[1] * game.projection.m[1][j] + t[2] * game.projection.m[2][j] +
           t[3] * game.projection.m[3][j];
  *x = static_cast<int>((c[0] / c[3] + 1) * 0.5f * static_cast<float>(game.width));
  *y = static_cast<int>((1 - c[1] / c[3]) * 0.5f * static_cast<float>(game.height));
}

// Gives rows from the top, each pixel as 0xRRGGBB, or an empty vector when a step fails.
std::vector<uint32_t> ReadBackPixels(const GameDevice& game) {
  std::vector<uint32_t> pixels;
  IDirect3DSurface9* target = nullptr;
  IDirect3DSurface9* copy = nullptr;
  game.device->GetRenderTarget(0, &target);
  // GetRenderTargetData copies only into a system-memory surface of the target's own size and
  // format.
  game.device->CreateOffscreenPlainSurface(game.width, game.height, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM, &copy, nullptr);
  if (target != nullptr && copy != nullptr && SUCCEEDED(game.device->GetRenderTargetData(target, copy))) {
    D3DLOCKED_RECT locked;
    if (SUCCEEDED(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY))) {
      pixels.reserve(game.width * game.height);
      for (UINT y = 0; y < game.height; ++y) {
        // Pitch is the row's length in bytes and may exceed width * 4.
        const uint32_t* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(locked.pBits) + y * locked.Pitch);
        // The top byte of X8R8G8B8 is unused and may hold anything, so it is cleared to keep
        // pixels comparable.
        for (UINT x = 0; x < game.width; ++x) pixels.push_back(row[x] & 0xFFFFFF);
      }
      copy->UnlockRect();
    }
  }
  if (copy != nullptr) copy->Release();
  // GetRenderTarget added a reference, which is given back here.
  if (target != nullptr) target->Release();
  return pixels;
}

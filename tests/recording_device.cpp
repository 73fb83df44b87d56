// The recording device is built on the C layout of the Direct3D 9 interfaces: a vtable whose
// every entry is set by name, and whose entries the render pass must never call trap.
#define CINTERFACE
#include "tests/recording_device.h"

#include <d3d9.h>
#include <windows.h>

#include <cstdio>
#include <cstring>

namespace {

struct ComObjects {
  IDirect3DDevice9 device;
  IDirect3DStateBlock9 block;
  RecordingDevice* owner;
};

IDirect3DDevice9Vtbl deviceVtbl;
IDirect3DStateBlock9Vtbl blockVtbl;
volatile uintptr_t faultAddress = 0x10;

RecordingDevice* OwnerOf(IDirect3DDevice9* self) { return reinterpret_cast<ComObjects*>(self)->owner; }
RecordingDevice* OwnerOf(IDirect3DStateBlock9* self) {
  return reinterpret_cast<ComObjects*>(reinterpret_cast<char*>(self) - offsetof(ComObjects, block))->owner;
}

void Fault(RecordingDevice* owner) {
  if (owner->pushX87BeforeFault) __asm__ volatile("fld1\n\tfldpi");  // never popped
  *reinterpret_cast<volatile int*>(faultAddress) = 1;  // a real access violation
}

// The fault is raised once the call has had its effect, as a driver faulting on its way out.
void MaybeFault(RecordingDevice* owner) {
  if (owner->faultAtCall != 0 && owner->calls.size() == owner->faultAtCall) Fault(owner);
}

HRESULT Record(RecordingDevice* owner, Call call, uint32_t a = 0, uint32_t b = 0, uint32_t c = 0) {
  owner->calls.push_back(DeviceCall{call, a, b, c, 0, 0});
  MaybeFault(owner);
  return owner->failEveryCall ? D3DERR_INVALIDCALL : D3D_OK;
}

// Any entry the render pass has no business calling.
void UnexpectedCall() {
  fprintf(stderr, "recording device: the render pass called a device method it must not use\n");
  fflush(stderr);
  ExitProcess(97);
}

HRESULT STDMETHODCALLTYPE CreateStateBlock(IDirect3DDevice9* self, D3DSTATEBLOCKTYPE type, IDirect3DStateBlock9** out) {
  RecordingDevice* owner = OwnerOf(self);
  owner->calls.push_back(DeviceCall{Call::CreateStateBlock, static_cast<uint32_t>(type), 0, 0, 0, 0});
  MaybeFault(owner);  // before a block exists: a fault here hands none out
  switch (owner->createMode) {
    case CreateMode::Fail:
      *out = nullptr;
      return D3DERR_OUTOFVIDEOMEMORY;
    case CreateMode::SucceedWithoutBlock:
      *out = nullptr;
      return D3D_OK;
    case CreateMode::Succeed:
      break;
  }
  ++owner->stateBlocksCreated;
  *out = &static_cast<ComObjects*>(owner->opaque)->block;
  return D3D_OK;
}

HRESULT STDMETHODCALLTYPE Capture(IDirect3DStateBlock9* self) {
  return Record(OwnerOf(self), Call::Capture);
}
HRESULT STDMETHODCALLTYPE Apply(IDirect3DStateBlock9* self) {
  RecordingDevice* owner = OwnerOf(self);
  ++owner->stateBlocksApplied;
  HRESULT result = Record(owner, Call::Apply);
  if (owner->faultingApplies > 0) {
    --owner->faultingApplies;
    Fault(owner);
  }
  return result;
}
ULONG STDMETHODCALLTYPE ReleaseBlock(IDirect3DStateBlock9* self) {
  RecordingDevice* owner = OwnerOf(self);
  ++owner->stateBlocksReleased;
  Record(owner, Call::Release);
  return 0;
}

HRESULT STDMETHODCALLTYPE SetTransform(IDirect3DDevice9* self, D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) {
  RecordingDevice* owner = OwnerOf(self);
  if (state == D3DTS_WORLD) owner->worldMatrix.assign(&matrix->m[0][0], &matrix->m[0][0] + 16);
  return Record(owner, Call::SetTransform, state);
}
HRESULT STDMETHODCALLTYPE SetVertexShader(IDirect3DDevice9* self, IDirect3DVertexShader9* shader) {
  return Record(OwnerOf(self), Call::SetVertexShader, reinterpret_cast<uint32_t>(shader));
}
HRESULT STDMETHODCALLTYPE SetPixelShader(IDirect3DDevice9* self, IDirect3DPixelShader9* shader) {
  return Record(OwnerOf(self), Call::SetPixelShader, reinterpret_cast<uint32_t>(shader));
}
HRESULT STDMETHODCALLTYPE SetFVF(IDirect3DDevice9* self, DWORD fvf) {
  return Record(OwnerOf(self), Call::SetFVF, fvf);
}
HRESULT STDMETHODCALLTYPE SetTexture(IDirect3DDevice9* self, DWORD stage, IDirect3DBaseTexture9* texture) {
  return Record(OwnerOf(self), Call::SetTexture, stage, reinterpret_cast<uint32_t>(texture));
}
HRESULT STDMETHODCALLTYPE SetRenderState(IDirect3DDevice9* self, D3DRENDERSTATETYPE state, DWORD value) {
  return Record(OwnerOf(self), Call::SetRenderState, state, value);
}
HRESULT STDMETHODCALLTYPE SetTextureStageState(IDirect3DDevice9* self, DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) {
  return Record(OwnerOf(self), Call::SetTextureStageState, stage, type, value);
}

size_t VertexCount(D3DPRIMITIVETYPE type, UINT primitives) {
  switch (type) {
    case D3DPT_TRIANGLELIST: return 3 * primitives;
    case D3DPT_TRIANGLESTRIP:
    case D3DPT_TRIANGLEFAN: return primitives + 2;
    default: return 0;
  }
}

HRESULT STDMETHODCALLTYPE DrawPrimitiveUP(IDirect3DDevice9* self, D3DPRIMITIVETYPE type, UINT primitives,
                                          const void* data, UINT stride) {
  RecordingDevice* owner = OwnerOf(self);
  size_t first = owner->vertices.size();
  size_t count = VertexCount(type, primitives);
  const ColorVertex* source = static_cast<const ColorVertex*>(data);
  owner->vertices.insert(owner->vertices.end(), source, source + count);
  owner->calls.push_back(DeviceCall{Call::DrawPrimitiveUP, static_cast<uint32_t>(type), primitives, stride, first, count});
  MaybeFault(owner);
  return owner->failEveryCall ? D3DERR_INVALIDCALL : D3D_OK;
}

void FillVtables() {
  static bool filled = false;
  if (filled) return;
  void (*trap)() = &UnexpectedCall;
  void** deviceSlots = reinterpret_cast<void**>(&deviceVtbl);
  for (size_t i = 0; i < sizeof deviceVtbl / sizeof(void*); ++i) deviceSlots[i] = reinterpret_cast<void*>(trap);
  void** blockSlots = reinterpret_cast<void**>(&blockVtbl);
  for (size_t i = 0; i < sizeof blockVtbl / sizeof(void*); ++i) blockSlots[i] = reinterpret_cast<void*>(trap);
  deviceVtbl.CreateStateBlock = CreateStateBlock;
  deviceVtbl.SetTransform = SetTransform;
  deviceVtbl.SetVertexShader = SetVertexShader;
  deviceVtbl.SetPixelShader = SetPixelShader;
  deviceVtbl.SetFVF = SetFVF;
  deviceVtbl.SetTexture = SetTexture;
  deviceVtbl.SetRenderState = SetRenderState;
  deviceVtbl.SetTextureStageState = SetTextureStageState;
  deviceVtbl.DrawPrimitiveUP = DrawPrimitiveUP;
  blockVtbl.Capture = Capture;
  blockVtbl.Apply = Apply;
  blockVtbl.Release = ReleaseBlock;
  filled = true;
}

}  // namespace

RecordingDevice* NewRecordingDevice() {
  FillVtables();
  RecordingDevice* device = new RecordingDevice;
  ComObjects* objects = new ComObjects;
  objects->device.lpVtbl = &deviceVtbl;
  objects->block.lpVtbl = &blockVtbl;
  objects->owner = device;
  device->opaque = objects;
  return device;
}

void DeleteRecordingDevice(RecordingDevice* device) {
  delete static_cast<ComObjects*>(device->opaque);
  delete device;
}

void* DeviceInterface(RecordingDevice* device) { return &static_cast<ComObjects*>(device->opaque)->device; }

std::vector<DeviceCall> Draws(const RecordingDevice& device) {
  std::vector<DeviceCall> draws;
  for (const DeviceCall& call : device.calls)
    if (call.call == Call::DrawPrimitiveUP) draws.push_back(call);
  return draws;
}

std::vector<ColorVertex> VerticesOf(const RecordingDevice& device, const DeviceCall& draw) {
  return std::vector<ColorVertex>(device.vertices.begin() + static_cast<ptrdiff_t>(draw.firstVertex),
                                  device.vertices.begin() + static_cast<ptrdiff_t>(draw.firstVertex + draw.vertexCount));
}

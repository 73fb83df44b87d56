// A Direct3D 9 device for tests: records every call the render pass makes, with its arguments
// and a copy of every vertex drawn, and can be told to fail or to fault.
#pragma once

#include <cstdint>
#include <vector>

#include "render/color_vertex.h"

enum class Call {
  CreateStateBlock, Capture, Apply, Release,
  SetTransform, SetVertexShader, SetPixelShader, SetFVF, SetTexture,
  SetRenderState, SetTextureStageState, DrawPrimitiveUP,
};

struct DeviceCall {
  Call call;
  uint32_t a, b, c;     // the call's arguments (stage, state, value; primitive type, count)
  size_t firstVertex;   // DrawPrimitiveUP: where its copied vertices start in `vertices`
  size_t vertexCount;
};

enum class CreateMode { Succeed, Fail, SucceedWithoutBlock };

struct RecordingDevice;
RecordingDevice* NewRecordingDevice();
void DeleteRecordingDevice(RecordingDevice* device);
void* DeviceInterface(RecordingDevice* device);  // what the game's device pointer holds

struct RecordingDevice {
  std::vector<DeviceCall> calls;
  std::vector<ColorVertex> vertices;
  std::vector<float> worldMatrix;   // the last SetTransform(D3DTS_WORLD) matrix
  CreateMode createMode = CreateMode::Succeed;
  size_t faultAtCall = 0;           // an access violation inside call number N (1-based); 0: none
  bool pushX87BeforeFault = false;  // the faulting code first leaves two values on the x87 stack
  int faultingApplies = 0;          // so many Apply calls fault too, on their way out
  bool failEveryCall = false;       // every call but CreateStateBlock returns D3DERR_INVALIDCALL
  int stateBlocksCreated = 0;
  int stateBlocksReleased = 0;
  int stateBlocksApplied = 0;
  void* opaque = nullptr;           // the COM objects behind DeviceInterface
};

// The draws in order, and the vertices of one of them.
std::vector<DeviceCall> Draws(const RecordingDevice& device);
std::vector<ColorVertex> VerticesOf(const RecordingDevice& device, const DeviceCall& draw);

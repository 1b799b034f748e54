// The machine's cameras through V4L2. Devices are the /dev/video nodes whose
// capabilities say they capture video. Frames come by streaming I/O, the
// only I/O most USB cameras offer: memory-mapped driver buffers, queued,
// dequeued one frame at a time in the camera's own format (YUYV, MJPEG, ...)
// and queued again at the next read; read() is used only by devices that
// cannot stream. A frame is converted to RGB24 by libv4lconvert only when the
// capture layer keeps it, so the frames the grab interval drops cost a
// dequeue and nothing more.
//
// libv4lconvert walks a frame's rows as far apart as the format says, and
// checks the frame's length (where it does) against the width alone, so a
// frame is given to it only when it holds every row its format claims: a
// device that breaks that rule would have it read past the buffer.
#include <fcntl.h>
#include <libv4l-plugin.h>
#include <libv4lconvert.h>
#include <linux/videodev2.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/FrameSource.h"

namespace platform {
namespace {

// Enough for any machine; the nodes are numbered from 0 without gaps in
// normal running, but a removed camera leaves one, so all are looked at.
constexpr int kMaxVideoNodes = 64;
// Enough for the driver to fill one while we convert another.
constexpr int kStreamBuffers = 4;
// How long a device that said it was ready and then gave no frame is left
// alone before it is asked again: waited on, not spun on, while the
// worker's stop flag is still looked at between reads.
constexpr int kNothingReadyBackOffMs = 10;

// A camera sending frames shorter than its format is said once a run, not
// at each of its 30 frames a second.
std::atomic<bool> shortFramesSaid{false};

struct MappedBuffer {
  void* start;
  size_t length;
};

struct CameraDevice {
  char name[sizeof VideoDeviceInfo::name];
  int fd;
  v4lconvert_data* converter;
  v4l2_format source;       // what the camera sends
  v4l2_format destination;  // RGB24 of the same size
  uint64_t claimedBytes;    // what a frame must hold before it is converted
  bool streaming;
  MappedBuffer buffers[kStreamBuffers];
  int bufferCount;
  int held;  // the dequeued buffer the last frame lies in; -1 for none
  uint8_t* raw;  // the read() path's frame in the camera's format
  size_t rawSize;
  const uint8_t* frame;  // the last frame in the camera's format
  size_t frameBytes;
  uint8_t* rgb;
  size_t rgbSize;
};

int RetryIoctl(int fd, unsigned long request, void* arg) {
  int result;
  do {
    result = ioctl(fd, request, arg);
  } while (result < 0 && errno == EINTR);
  return result;
}

// libv4lconvert asks the device about its formats and controls through
// these, by the same system calls as the rest of this file.
int ConverterIoctl(void*, int fd, unsigned long request, void* arg) { return RetryIoctl(fd, request, arg); }
ssize_t ConverterRead(void*, int fd, void* buffer, size_t n) { return read(fd, buffer, n); }
ssize_t ConverterWrite(void*, int fd, const void* buffer, size_t n) { return write(fd, buffer, n); }
libv4l_dev_ops MakeConverterOps() {
  libv4l_dev_ops ops;
  std::memset(&ops, 0, sizeof ops);
  ops.ioctl = ConverterIoctl;
  ops.read = ConverterRead;
  ops.write = ConverterWrite;
  return ops;
}
const libv4l_dev_ops kConverterOps = MakeConverterOps();

uint32_t DeviceCaps(const v4l2_capability& cap) {
  // A node of a multi-node device reports its own capabilities apart.
  return (cap.capabilities & V4L2_CAP_DEVICE_CAPS) ? cap.device_caps : cap.capabilities;
}

int ListCameras(void*, VideoDeviceInfo* out, int max) {
  int found = 0;
  for (int node = 0; node < kMaxVideoNodes && found < max; ++node) {
    char path[sizeof out[0].path];
    std::snprintf(path, sizeof path, "/dev/video%d", node);
    int fd = open(path, O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    v4l2_capability cap;
    std::memset(&cap, 0, sizeof cap);
    if (RetryIoctl(fd, VIDIOC_QUERYCAP, &cap) == 0) {
      uint32_t caps = DeviceCaps(cap);
      if ((caps & V4L2_CAP_VIDEO_CAPTURE) && (caps & (V4L2_CAP_STREAMING | V4L2_CAP_READWRITE))) {
        VideoDeviceInfo& info = out[found++];
        std::snprintf(info.name, sizeof info.name, "%.*s", (int)sizeof cap.card, (const char*)cap.card);
        std::snprintf(info.path, sizeof info.path, "%s", path);
      }
    }
    close(fd);
  }
  return found;
}

// How libv4lconvert reads each format it converts from: the bits a pixel
// takes in the first plane, whose rows lie bytesperline apart, and in all
// planes (the others follow the first in the same buffer). Compressed
// formats have no rows: their decoders are given the frame's own length.
// A format not listed is taken as one plane of rows.
struct PixelLayout {
  uint32_t pixelformat;
  uint32_t firstPlaneBits;  // 0: compressed
  uint32_t allPlanesBits;
};

const PixelLayout kPixelLayouts[] = {
    // packed RGB and YUV
    {V4L2_PIX_FMT_RGB24, 24, 24}, {V4L2_PIX_FMT_BGR24, 24, 24}, {V4L2_PIX_FMT_RGB565, 16, 16},
    {V4L2_PIX_FMT_RGB32, 32, 32}, {V4L2_PIX_FMT_BGR32, 32, 32}, {V4L2_PIX_FMT_XRGB32, 32, 32},
    {V4L2_PIX_FMT_XBGR32, 32, 32}, {V4L2_PIX_FMT_ARGB32, 32, 32}, {V4L2_PIX_FMT_ABGR32, 32, 32},
    {V4L2_PIX_FMT_YUYV, 16, 16}, {V4L2_PIX_FMT_YVYU, 16, 16}, {V4L2_PIX_FMT_UYVY, 16, 16},
    // planar YUV, and the webcam chips' YUV 4:2:0 variants
    {V4L2_PIX_FMT_NV16, 8, 16}, {V4L2_PIX_FMT_NV61, 8, 16}, {V4L2_PIX_FMT_YUV422P, 8, 16},
    {V4L2_PIX_FMT_YUV420, 8, 12}, {V4L2_PIX_FMT_YVU420, 8, 12}, {V4L2_PIX_FMT_NV12, 8, 12},
    {V4L2_PIX_FMT_NV21, 8, 12}, {V4L2_PIX_FMT_M420, 8, 12}, {V4L2_PIX_FMT_HM12, 8, 12},
    {V4L2_PIX_FMT_SPCA501, 8, 12}, {V4L2_PIX_FMT_SPCA505, 8, 12}, {V4L2_PIX_FMT_SPCA508, 8, 12},
    {V4L2_PIX_FMT_CIT_YYVYUY, 8, 12}, {V4L2_PIX_FMT_KONICA420, 8, 12}, {V4L2_PIX_FMT_SN9C20X_I420, 8, 12},
    // Bayer and grey
    {V4L2_PIX_FMT_SBGGR8, 8, 8}, {V4L2_PIX_FMT_SGBRG8, 8, 8}, {V4L2_PIX_FMT_SGRBG8, 8, 8},
    {V4L2_PIX_FMT_SRGGB8, 8, 8}, {V4L2_PIX_FMT_STV0680, 8, 8}, {V4L2_PIX_FMT_GREY, 8, 8},
    {V4L2_PIX_FMT_Y10BPACK, 10, 10}, {V4L2_PIX_FMT_Y16, 16, 16}, {V4L2_PIX_FMT_Y16_BE, 16, 16},
    // compressed (some drivers still give them a bytesperline)
    {V4L2_PIX_FMT_MJPEG, 0, 0}, {V4L2_PIX_FMT_JPEG, 0, 0}, {V4L2_PIX_FMT_PJPG, 0, 0},
    {v4l2_fourcc('J', 'P', 'G', 'L'), 0, 0}, {V4L2_PIX_FMT_OV511, 0, 0}, {V4L2_PIX_FMT_OV518, 0, 0},
    {V4L2_PIX_FMT_CPIA1, 0, 0}, {V4L2_PIX_FMT_SPCA561, 0, 0}, {V4L2_PIX_FMT_SN9C10X, 0, 0},
    {V4L2_PIX_FMT_SN9C2028, 0, 0}, {V4L2_PIX_FMT_PAC207, 0, 0}, {V4L2_PIX_FMT_MR97310A, 0, 0},
    {V4L2_PIX_FMT_JL2005BCD, 0, 0}, {V4L2_PIX_FMT_SQ905C, 0, 0},
};

PixelLayout FindPixelLayout(uint32_t pixelformat) {
  for (const PixelLayout& layout : kPixelLayouts)
    if (layout.pixelformat == pixelformat) return layout;
  return {pixelformat, 1, 1};
}

// The bytes a frame of the format must hold: every row it claims (and the
// planes after them), the rows its width needs when bytesperline claims
// less, and the image size it claims. 0 for compressed formats.
uint64_t ClaimedFrameBytes(const v4l2_pix_format& format) {
  const PixelLayout layout = FindPixelLayout(format.pixelformat);
  if (layout.firstPlaneBits == 0 || format.bytesperline == 0) return 0;
  // Two 32-bit numbers: their product does not wrap, the planes' might.
  uint64_t rows = (uint64_t)format.bytesperline * format.height;
  uint64_t pixels = (uint64_t)format.width * format.height;
  uint64_t planes, packed;
  if (__builtin_mul_overflow(rows, layout.allPlanesBits, &planes) ||
      __builtin_mul_overflow(pixels, layout.allPlanesBits, &packed))
    return UINT64_MAX;
  uint64_t needed = planes / layout.firstPlaneBits;
  if (packed / 8 > needed) needed = packed / 8;
  return needed > format.sizeimage ? needed : format.sizeimage;
}

// True when the frame holds what its format claims; else it is not
// converted, and the first such frame of a run is said.
bool HoldsClaimedRows(const CameraDevice* camera, size_t frameBytes) {
  if (frameBytes >= camera->claimedBytes) return true;
  if (!shortFramesSaid.exchange(true)) {
    const v4l2_pix_format& format = camera->source.fmt.pix;
    std::printf(
        "Lumivex: the camera %s sent a frame of %zu bytes where its format (%ux%u, %u bytes a row) needs %llu; such "
        "frames are dropped\n",
        camera->name, frameBytes, format.width, format.height, format.bytesperline,
        (unsigned long long)camera->claimedBytes);
    std::fflush(stdout);
  }
  return false;
}

void CloseCamera(void* device) {
  CameraDevice* camera = (CameraDevice*)device;
  if (!camera) return;
  if (camera->streaming) {
    int type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    RetryIoctl(camera->fd, VIDIOC_STREAMOFF, &type);
  }
  for (int i = 0; i < camera->bufferCount; ++i) munmap(camera->buffers[i].start, camera->buffers[i].length);
  if (camera->converter) v4lconvert_destroy(camera->converter);
  close(camera->fd);
  std::free(camera->raw);
  std::free(camera->rgb);
  std::free(camera);
}

// Maps the driver's buffers, queues them all and starts the stream.
bool StartStreaming(CameraDevice* camera) {
  v4l2_requestbuffers request;
  std::memset(&request, 0, sizeof request);
  request.count = kStreamBuffers;
  request.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
  request.memory = V4L2_MEMORY_MMAP;
  if (RetryIoctl(camera->fd, VIDIOC_REQBUFS, &request) != 0 || request.count < 1) return false;
  int count = request.count < (uint32_t)kStreamBuffers ? (int)request.count : kStreamBuffers;
  for (int i = 0; i < count; ++i) {
    v4l2_buffer buffer;
    std::memset(&buffer, 0, sizeof buffer);
    buffer.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    buffer.memory = V4L2_MEMORY_MMAP;
    buffer.index = (uint32_t)i;
    if (RetryIoctl(camera->fd, VIDIOC_QUERYBUF, &buffer) != 0) return false;
    void* start = mmap(nullptr, buffer.length, PROT_READ | PROT_WRITE, MAP_SHARED, camera->fd, buffer.m.offset);
    if (start == MAP_FAILED) return false;
    camera->buffers[camera->bufferCount++] = {start, buffer.length};
    if (RetryIoctl(camera->fd, VIDIOC_QBUF, &buffer) != 0) return false;
  }
  int type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
  if (RetryIoctl(camera->fd, VIDIOC_STREAMON, &type) != 0) return false;
  camera->streaming = true;
  return true;
}

void* OpenCamera(void*, const VideoDeviceInfo* device, int width, int height) {
  if (!device) return nullptr;
  int fd = open(device->path, O_RDWR | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return nullptr;
  CameraDevice* camera = (CameraDevice*)std::calloc(1, sizeof(CameraDevice));
  if (!camera) {
    close(fd);
    return nullptr;
  }
  camera->fd = fd;
  camera->held = -1;
  std::snprintf(camera->name, sizeof camera->name, "%s", device->name);
  v4l2_capability cap;
  std::memset(&cap, 0, sizeof cap);
  camera->converter = v4lconvert_create_with_dev_ops(fd, nullptr, &kConverterOps);
  if (RetryIoctl(fd, VIDIOC_QUERYCAP, &cap) != 0 || !camera->converter) {
    CloseCamera(camera);
    return nullptr;
  }
  uint32_t caps = DeviceCaps(cap);
  // The camera's own format closest to RGB24 at the asked size; the driver
  // may then pick another size, and what it answers is what frames have.
  v4l2_format wanted;
  std::memset(&wanted, 0, sizeof wanted);
  wanted.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
  wanted.fmt.pix.width = (uint32_t)width;
  wanted.fmt.pix.height = (uint32_t)height;
  wanted.fmt.pix.pixelformat = V4L2_PIX_FMT_RGB24;
  wanted.fmt.pix.field = V4L2_FIELD_ANY;
  v4l2_format source;
  std::memset(&source, 0, sizeof source);
  if (v4lconvert_try_format(camera->converter, &wanted, &source) != 0 ||
      RetryIoctl(fd, VIDIOC_S_FMT, &source) != 0 || source.fmt.pix.width == 0 || source.fmt.pix.height == 0) {
    CloseCamera(camera);
    return nullptr;
  }
  camera->source = source;
  camera->claimedBytes = ClaimedFrameBytes(source.fmt.pix);
  camera->destination = source;
  v4l2_pix_format& rgb = camera->destination.fmt.pix;
  rgb.pixelformat = V4L2_PIX_FMT_RGB24;
  rgb.bytesperline = rgb.width * 3;
  rgb.sizeimage = rgb.bytesperline * rgb.height;
  camera->rgbSize = rgb.sizeimage;
  camera->rgb = (uint8_t*)std::malloc(camera->rgbSize);
  bool ready = camera->rgb != nullptr;
  if (ready && (caps & V4L2_CAP_STREAMING)) {
    ready = StartStreaming(camera);
  } else if (ready && (caps & V4L2_CAP_READWRITE)) {
    // Room for what the format claims, so a frame that holds it is read
    // whole; a claim too large to allocate fails the open.
    uint64_t room = camera->claimedBytes ? camera->claimedBytes : (uint64_t)rgb.sizeimage;
    if (source.fmt.pix.sizeimage > room) room = source.fmt.pix.sizeimage;
    camera->rawSize = (size_t)room;
    camera->raw = (uint8_t*)std::malloc(camera->rawSize);
    ready = camera->raw != nullptr;
  } else {
    ready = false;
  }
  if (!ready) {
    CloseCamera(camera);
    return nullptr;
  }
  return camera;
}

int ConvertCameraFrame(void* device, VideoFrame* frame) {
  CameraDevice* camera = (CameraDevice*)device;
  if (!camera || !camera->frame) return 0;
  int made = v4lconvert_convert(camera->converter, &camera->source, &camera->destination,
                                (unsigned char*)camera->frame, (int)camera->frameBytes, camera->rgb,
                                (int)camera->rgbSize);
  // A damaged frame (a short one, a broken MJPEG) is skipped.
  if (made < (int)camera->rgbSize) return 0;
  frame->pixels = camera->rgb;
  return 1;
}

// The buffer the last frame lay in goes back to the driver.
void RequeueHeldBuffer(CameraDevice* camera) {
  if (camera->held < 0) return;
  v4l2_buffer buffer;
  std::memset(&buffer, 0, sizeof buffer);
  buffer.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
  buffer.memory = V4L2_MEMORY_MMAP;
  buffer.index = (uint32_t)camera->held;
  RetryIoctl(camera->fd, VIDIOC_QBUF, &buffer);
  camera->held = -1;
  camera->frame = nullptr;
}

// 1 with the next frame in the camera's format, 0 for none yet, -1 when the
// device failed.
int TakeRawFrame(CameraDevice* camera) {
  if (!camera->streaming) {
    ssize_t got = read(camera->fd, camera->raw, camera->rawSize);
    if (got < 0) return (errno == EAGAIN || errno == EINTR) ? 0 : -1;
    if (got == 0 || !HoldsClaimedRows(camera, (size_t)got)) return 0;
    camera->frame = camera->raw;
    camera->frameBytes = (size_t)got;
    return 1;
  }
  RequeueHeldBuffer(camera);
  v4l2_buffer buffer;
  std::memset(&buffer, 0, sizeof buffer);
  buffer.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
  buffer.memory = V4L2_MEMORY_MMAP;
  if (RetryIoctl(camera->fd, VIDIOC_DQBUF, &buffer) != 0) return errno == EAGAIN ? 0 : -1;
  if (buffer.index >= (uint32_t)camera->bufferCount) return -1;
  camera->held = (int)buffer.index;
  if (buffer.flags & V4L2_BUF_FLAG_ERROR) return 0;
  const MappedBuffer& mapped = camera->buffers[buffer.index];
  size_t bytes = buffer.bytesused < mapped.length ? buffer.bytesused : mapped.length;
  if (!HoldsClaimedRows(camera, bytes)) return 0;
  camera->frame = (const uint8_t*)mapped.start;
  camera->frameBytes = bytes;
  return 1;
}

int ReadCameraFrame(void* device, int timeoutMs, VideoFrame* frame) {
  CameraDevice* camera = (CameraDevice*)device;
  if (!camera || !frame) return -1;
  pollfd waiting = {camera->fd, POLLIN, 0};
  int ready = poll(&waiting, 1, timeoutMs);
  if (ready < 0) return errno == EINTR ? 0 : -1;
  if (ready == 0) return 0;
  if (waiting.revents & (POLLERR | POLLHUP | POLLNVAL)) return -1;
  int got = TakeRawFrame(camera);
  if (got == 0) {
    int backOff = timeoutMs < kNothingReadyBackOffMs ? timeoutMs : kNothingReadyBackOffMs;
    if (backOff > 0) usleep((useconds_t)backOff * 1000);
  }
  if (got != 1) return got;
  frame->pixels = nullptr;
  frame->width = (int)camera->destination.fmt.pix.width;
  frame->height = (int)camera->destination.fmt.pix.height;
  frame->bytesPerRow = (int)camera->destination.fmt.pix.bytesperline;
  frame->layout = kVideoRGB24;
  frame->convert = ConvertCameraFrame;
  frame->device = camera;
  return 1;
}

const FrameSource kCameraSource = {ListCameras, OpenCamera, ReadCameraFrame, CloseCamera, nullptr};

}  // namespace

const FrameSource* CameraFrameSource() { return &kCameraSource; }

}  // namespace platform

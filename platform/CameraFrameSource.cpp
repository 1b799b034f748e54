// The machine's cameras through V4L2. Devices are the /dev/video nodes whose
// capabilities say they capture video; libv4l2 converts whatever the camera
// sends (YUYV, MJPEG, ...) to RGB24 for us and emulates read() on devices
// that only stream, so one read per frame is all this layer does.
#include <fcntl.h>
#include <libv4l2.h>
#include <linux/videodev2.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/FrameSource.h"

namespace platform {
namespace {

// Enough for any machine; the nodes are numbered from 0 without gaps in
// normal running, but a removed camera leaves one, so all are looked at.
constexpr int kMaxVideoNodes = 64;

struct CameraDevice {
  int fd;
  uint8_t* buffer;
  size_t size;
  int width;
  int height;
  int bytesPerRow;
};

int ListCameras(void*, VideoDeviceInfo* out, int max) {
  int found = 0;
  for (int node = 0; node < kMaxVideoNodes && found < max; ++node) {
    char path[sizeof out[0].path];
    std::snprintf(path, sizeof path, "/dev/video%d", node);
    int fd = open(path, O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    v4l2_capability cap;
    std::memset(&cap, 0, sizeof cap);
    if (ioctl(fd, VIDIOC_QUERYCAP, &cap) == 0) {
      // A node of a multi-node device reports its own capabilities apart.
      uint32_t caps = (cap.capabilities & V4L2_CAP_DEVICE_CAPS) ? cap.device_caps : cap.capabilities;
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

void* OpenCamera(void*, const VideoDeviceInfo* device, int width, int height) {
  if (!device) return nullptr;
  int fd = v4l2_open(device->path, O_RDWR | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return nullptr;
  v4l2_format format;
  std::memset(&format, 0, sizeof format);
  format.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
  format.fmt.pix.width = (uint32_t)width;
  format.fmt.pix.height = (uint32_t)height;
  format.fmt.pix.pixelformat = V4L2_PIX_FMT_RGB24;
  format.fmt.pix.field = V4L2_FIELD_ANY;
  // The driver may pick another size; what it answers is what frames have.
  if (v4l2_ioctl(fd, VIDIOC_S_FMT, &format) != 0 || format.fmt.pix.pixelformat != V4L2_PIX_FMT_RGB24 ||
      format.fmt.pix.width == 0 || format.fmt.pix.height == 0) {
    v4l2_close(fd);
    return nullptr;
  }
  CameraDevice* camera = (CameraDevice*)std::calloc(1, sizeof(CameraDevice));
  if (!camera) {
    v4l2_close(fd);
    return nullptr;
  }
  camera->fd = fd;
  camera->width = (int)format.fmt.pix.width;
  camera->height = (int)format.fmt.pix.height;
  int minimumRow = camera->width * 3;
  camera->bytesPerRow = (int)format.fmt.pix.bytesperline < minimumRow ? minimumRow : (int)format.fmt.pix.bytesperline;
  camera->size = (size_t)camera->bytesPerRow * camera->height;
  if (format.fmt.pix.sizeimage > camera->size) camera->size = format.fmt.pix.sizeimage;
  camera->buffer = (uint8_t*)std::malloc(camera->size);
  if (!camera->buffer) {
    v4l2_close(fd);
    std::free(camera);
    return nullptr;
  }
  return camera;
}

int ReadCameraFrame(void* device, int timeoutMs, VideoFrame* frame) {
  CameraDevice* camera = (CameraDevice*)device;
  if (!camera || !frame) return -1;
  pollfd waiting = {camera->fd, POLLIN, 0};
  int ready = poll(&waiting, 1, timeoutMs);
  if (ready < 0) return errno == EINTR ? 0 : -1;
  if (ready == 0) return 0;
  if (waiting.revents & (POLLERR | POLLHUP | POLLNVAL)) return -1;
  ssize_t got = v4l2_read(camera->fd, camera->buffer, camera->size);
  if (got < 0) return (errno == EAGAIN || errno == EINTR) ? 0 : -1;
  // A short read is a damaged frame; the next one is awaited instead.
  if ((size_t)got < (size_t)camera->bytesPerRow * camera->height) return 0;
  frame->pixels = camera->buffer;
  frame->width = camera->width;
  frame->height = camera->height;
  frame->bytesPerRow = camera->bytesPerRow;
  frame->layout = kVideoRGB24;
  return 1;
}

void CloseCamera(void* device) {
  CameraDevice* camera = (CameraDevice*)device;
  if (!camera) return;
  v4l2_close(camera->fd);
  std::free(camera->buffer);
  std::free(camera);
}

const FrameSource kCameraSource = {ListCameras, OpenCamera, ReadCameraFrame, CloseCamera, nullptr};

}  // namespace

const FrameSource* CameraFrameSource() { return &kCameraSource; }

}  // namespace platform

// A stand-in USB camera at the system-call boundary, preloaded into a test
// (LD_PRELOAD): open, ioctl, mmap, poll, read and close on one path
// (/dev/video0, or LUMIVEX_STAND_IN_CAMERA_PATH) answer like the usual USB
// camera driver: streaming I/O only, memory-mapped buffers, YUYV frames at
// 160x120, POLLERR from poll until the stream is on, and no read(). Every
// other file goes to the C library as usual.
//
// Each frame's top half is red and its bottom half blue, in YUYV.
//
// LUMIVEX_STAND_IN_CAMERA_KIND makes it one of the devices that break the
// V4L2 rules instead (see kKinds): rows claimed longer than its buffers
// hold, or a poll that says ready while no frame ever comes; each by
// streaming or, for devices without it, by read().
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <linux/videodev2.h>
#include <poll.h>
#include <pthread.h>
#include <stdarg.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

struct Kind {
  const char* name;
  uint32_t width, height;
  uint32_t claimedRow;    // the format's bytesperline
  uint32_t claimedImage;  // the format's sizeimage
  uint32_t bufferBytes;   // what a buffer (or a read) really holds: YUYV rows of width x 2
  bool streams;           // streaming I/O; else read() only
  bool givesFrames;       // false: poll says ready at once, and no frame ever comes
};

const Kind kKinds[] = {
    {"", 160, 120, 320, 38400, 38400, true, true},
    {"padded-rows", 640, 480, 66816, 614400, 614400, true, true},
    {"padded-rows-read", 640, 480, 66816, 614400, 614400, false, true},
    {"no-frames", 160, 120, 320, 38400, 38400, true, false},
    {"no-frames-read", 160, 120, 320, 38400, 38400, false, false},
};

constexpr uint32_t kLargestBuffer = 640 * 480 * 2;
constexpr int kMaxBuffers = 8;
constexpr uint32_t kBufferStride = 1 << 20;  // the offsets mmap is given
constexpr size_t kGuardBytes = 64 << 20;     // more than any claimed frame reaches past its buffer

struct Buffer {
  bool queued;
  void* start;
};

int cameraFd = -1;
const Kind* kind = &kKinds[0];
bool streaming = false;
int bufferCount = 0;
Buffer buffers[kMaxBuffers];
uint32_t frames = 0;
// For the tests, which read them on another thread: the frames handed out,
// and the processor clock of the thread that last asked for one.
std::atomic<int> framesGiven{0};
std::atomic<bool> askerKnown{false};
std::atomic<clockid_t> askerClock{0};

template <typename F>
F Next(const char* name) {
  return (F)dlsym(RTLD_NEXT, name);
}

const char* CameraPath() {
  const char* path = getenv("LUMIVEX_STAND_IN_CAMERA_PATH");
  return path && *path ? path : "/dev/video0";
}

const Kind* ChosenKind() {
  const char* name = getenv("LUMIVEX_STAND_IN_CAMERA_KIND");
  for (const Kind& k : kKinds)
    if (std::strcmp(k.name, name ? name : "") == 0) return &k;
  return &kKinds[0];
}

void NoteAsker() {
  clockid_t clock;
  if (pthread_getcpuclockid(pthread_self(), &clock) != 0) return;
  askerClock.store(clock, std::memory_order_relaxed);
  askerKnown.store(true, std::memory_order_release);
}

void FillFormat(v4l2_format* f) {
  f->fmt.pix.width = kind->width;
  f->fmt.pix.height = kind->height;
  f->fmt.pix.pixelformat = V4L2_PIX_FMT_YUYV;
  f->fmt.pix.field = V4L2_FIELD_NONE;
  f->fmt.pix.bytesperline = kind->claimedRow;
  f->fmt.pix.sizeimage = kind->claimedImage;
  f->fmt.pix.colorspace = V4L2_COLORSPACE_SRGB;
}

// Red over blue, in the YUYV byte order Y0 U Y1 V, in rows of what the
// buffer holds (not what the format claims).
void FillFrame(uint8_t* p) {
  const uint32_t row = kind->width * 2;
  for (uint32_t y = 0; y < kind->height; ++y) {
    const uint8_t red[4] = {81, 90, 81, 240}, blue[4] = {41, 240, 41, 110};
    const uint8_t* c = y < kind->height / 2 ? red : blue;
    for (uint32_t x = 0; x < kind->width / 2; ++x) std::memcpy(p + y * row + x * 4, c, 4);
  }
}

bool AnyQueued() {
  bool queued = false;
  for (int i = 0; i < bufferCount; ++i) queued = queued || buffers[i].queued;
  return queued;
}

int Fail(int error) {
  errno = error;
  return -1;
}

int CameraIoctl(unsigned long request, void* arg) {
  switch (request) {
    case VIDIOC_QUERYCAP: {
      v4l2_capability* cap = (v4l2_capability*)arg;
      std::memset(cap, 0, sizeof *cap);
      std::strcpy((char*)cap->driver, "uvcvideo");
      std::strcpy((char*)cap->card, "Stand-in USB Camera");
      std::strcpy((char*)cap->bus_info, "usb-0000:00:14.0-1");
      cap->version = 0x060100;
      cap->device_caps = V4L2_CAP_VIDEO_CAPTURE | (kind->streams ? V4L2_CAP_STREAMING : V4L2_CAP_READWRITE);
      cap->capabilities = cap->device_caps | V4L2_CAP_DEVICE_CAPS;
      return 0;
    }
    case VIDIOC_ENUM_FMT: {
      v4l2_fmtdesc* d = (v4l2_fmtdesc*)arg;
      if (d->index != 0 || d->type != V4L2_BUF_TYPE_VIDEO_CAPTURE) return Fail(EINVAL);
      d->flags = 0;
      std::strcpy((char*)d->description, "YUYV 4:2:2");
      d->pixelformat = V4L2_PIX_FMT_YUYV;
      return 0;
    }
    case VIDIOC_ENUM_FRAMESIZES: {
      v4l2_frmsizeenum* s = (v4l2_frmsizeenum*)arg;
      if (s->index != 0 || s->pixel_format != V4L2_PIX_FMT_YUYV) return Fail(EINVAL);
      s->type = V4L2_FRMSIZE_TYPE_DISCRETE;
      s->discrete.width = kind->width;
      s->discrete.height = kind->height;
      return 0;
    }
    case VIDIOC_G_FMT:
    case VIDIOC_S_FMT:
    case VIDIOC_TRY_FMT: {
      v4l2_format* f = (v4l2_format*)arg;
      if (f->type != V4L2_BUF_TYPE_VIDEO_CAPTURE) return Fail(EINVAL);
      if (request == VIDIOC_S_FMT && bufferCount > 0) return Fail(EBUSY);
      FillFormat(f);
      return 0;
    }
    case VIDIOC_REQBUFS: {
      v4l2_requestbuffers* r = (v4l2_requestbuffers*)arg;
      if (!kind->streams || r->memory != V4L2_MEMORY_MMAP || r->type != V4L2_BUF_TYPE_VIDEO_CAPTURE)
        return Fail(EINVAL);
      if (streaming) return Fail(EBUSY);
      bufferCount = r->count > (uint32_t)kMaxBuffers ? kMaxBuffers : (int)r->count;
      r->count = (uint32_t)bufferCount;
      for (Buffer& b : buffers) b.queued = false;
      return 0;
    }
    case VIDIOC_QUERYBUF:
    case VIDIOC_QBUF: {
      v4l2_buffer* b = (v4l2_buffer*)arg;
      if (b->memory != V4L2_MEMORY_MMAP || b->index >= (uint32_t)bufferCount) return Fail(EINVAL);
      b->length = kind->bufferBytes;
      b->m.offset = b->index * kBufferStride;
      if (request == VIDIOC_QBUF) buffers[b->index].queued = true;
      return 0;
    }
    case VIDIOC_STREAMON:
      if (bufferCount == 0) return Fail(EINVAL);
      streaming = true;
      return 0;
    case VIDIOC_STREAMOFF:
      streaming = false;
      for (Buffer& b : buffers) b.queued = false;
      return 0;
    case VIDIOC_DQBUF: {
      v4l2_buffer* b = (v4l2_buffer*)arg;
      if (!streaming) return Fail(EINVAL);
      NoteAsker();
      if (!kind->givesFrames) return Fail(EAGAIN);
      for (int i = 0; i < bufferCount; ++i) {
        if (!buffers[i].queued) continue;
        buffers[i].queued = false;
        if (buffers[i].start) FillFrame((uint8_t*)buffers[i].start);
        b->index = (uint32_t)i;
        b->bytesused = kind->bufferBytes;
        b->flags = V4L2_BUF_FLAG_MAPPED | V4L2_BUF_FLAG_DONE;
        b->field = V4L2_FIELD_NONE;
        b->sequence = frames++;
        b->length = kind->bufferBytes;
        b->m.offset = (uint32_t)i * kBufferStride;
        ++framesGiven;
        return 0;
      }
      return Fail(EAGAIN);
    }
    default:
      return Fail(ENOTTY);
  }
}

}  // namespace

extern "C" {

// The frames the device has handed out since it was opened.
__attribute__((visibility("default"))) int StandInCameraFramesGiven() { return framesGiven.load(); }

// The processor clock of the thread that last asked the device for a
// frame; false before any has asked.
__attribute__((visibility("default"))) bool StandInCameraAskerClock(clockid_t* clock) {
  if (!askerKnown.load(std::memory_order_acquire)) return false;
  *clock = askerClock.load(std::memory_order_relaxed);
  return true;
}

// The mode argument is there only when the flags create a file.
static mode_t TakeMode(int flags, va_list args) { return (flags & (O_CREAT | O_TMPFILE)) ? (mode_t)va_arg(args, int) : 0; }

static int OpenPath(const char* path, int flags, mode_t mode) {
  static auto realOpen = Next<int (*)(const char*, int, ...)>("open");
  if (std::strcmp(path, CameraPath()) == 0) {
    // A real descriptor, so close and the descriptor table behave; nothing is ever read from it.
    int fd = realOpen("/dev/null", O_RDWR | (flags & O_CLOEXEC));
    if (fd < 0) return fd;
    cameraFd = fd;
    kind = ChosenKind();
    framesGiven = 0;
    streaming = false;
    bufferCount = 0;
    for (Buffer& b : buffers) b = Buffer();
    return fd;
  }
  return realOpen(path, flags, mode);
}

int open(const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  mode_t mode = TakeMode(flags, args);
  va_end(args);
  return OpenPath(path, flags, mode);
}

int open64(const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  mode_t mode = TakeMode(flags, args);
  va_end(args);
  return OpenPath(path, flags, mode);
}

int ioctl(int fd, unsigned long request, ...) {
  va_list args;
  va_start(args, request);
  void* arg = va_arg(args, void*);
  va_end(args);
  if (fd >= 0 && fd == cameraFd) return CameraIoctl(request, arg);
  static auto realIoctl = Next<int (*)(int, unsigned long, void*)>("ioctl");
  return realIoctl(fd, request, arg);
}

void* mmap(void* address, size_t length, int protection, int flags, int fd, off_t offset) {
  static auto realMmap = Next<void* (*)(void*, size_t, int, int, int, off_t)>("mmap");
  if (fd < 0 || fd != cameraFd) return realMmap(address, length, protection, flags, fd, offset);
  uint32_t index = (uint32_t)(offset / kBufferStride);
  if (offset % kBufferStride != 0 || index >= (uint32_t)bufferCount || length != kind->bufferBytes) {
    errno = EINVAL;
    return MAP_FAILED;
  }
  // Each buffer is followed by memory that cannot be touched, so a reader
  // that runs past it faults at once, wherever the process's other mappings
  // lie. The guard stays reserved after the program unmaps the buffer.
  void* start = realMmap(nullptr, length + kGuardBytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (start == MAP_FAILED) return start;
  if (mprotect(start, length, PROT_READ | PROT_WRITE) != 0) return MAP_FAILED;
  buffers[index].start = start;
  return start;
}

void* mmap64(void* address, size_t length, int protection, int flags, int fd, off_t offset) {
  return mmap(address, length, protection, flags, fd, offset);
}

int poll(pollfd* fds, nfds_t count, int timeout) {
  static auto realPoll = Next<int (*)(pollfd*, nfds_t, int)>("poll");
  if (count == 1 && fds[0].fd >= 0 && fds[0].fd == cameraFd) {
    // A video queue answers POLLERR until its stream is on.
    if (kind->streams && !streaming) {
      fds[0].revents = POLLERR;
      return 1;
    }
    if (!kind->givesFrames) {
      fds[0].revents = POLLIN | POLLRDNORM;
      return 1;
    }
    if (kind->streams && !AnyQueued()) {
      if (timeout > 0) usleep((useconds_t)timeout * 1000);
      fds[0].revents = 0;
      return 0;
    }
    // About 60 frames a second.
    usleep(16000);
    fds[0].revents = POLLIN | POLLRDNORM;
    return 1;
  }
  return realPoll(fds, count, timeout);
}

ssize_t read(int fd, void* buffer, size_t n) {
  static auto realRead = Next<ssize_t (*)(int, void*, size_t)>("read");
  if (fd >= 0 && fd == cameraFd) {
    // The usual USB camera driver has no read().
    if (kind->streams) {
      errno = EINVAL;
      return -1;
    }
    NoteAsker();
    if (!kind->givesFrames) {
      errno = EAGAIN;
      return -1;
    }
    // A short read takes the frame's first bytes, as capture drivers do.
    static uint8_t frame[kLargestBuffer];
    FillFrame(frame);
    size_t got = n < kind->bufferBytes ? n : kind->bufferBytes;
    std::memcpy(buffer, frame, got);
    ++framesGiven;
    return (ssize_t)got;
  }
  return realRead(fd, buffer, n);
}

int close(int fd) {
  static auto realClose = Next<int (*)(int)>("close");
  if (fd >= 0 && fd == cameraFd) {
    cameraFd = -1;
    streaming = false;
    bufferCount = 0;
  }
  return realClose(fd);
}

}  // extern "C"

// The stream lives on a pw_thread_loop: its events (format, state, errors)
// arrive on the loop's thread with the loop's lock held, and every call from
// the program's side takes the same lock, so the fields below are only ever
// touched under it. The buffers themselves pass between the program and the
// graph's data thread through the stream's own queues.
//
// The size is announced as a fixed format; a consumer that links takes it,
// and the buffers are sized from the format it agreed to. On a resize the
// format list is replaced, the link renegotiates, and until then no buffer
// is handed out: a frame of one size in a buffer of another would be torn.
#include "platform/FrameStream.h"

#include <pipewire/pipewire.h>
#include <spa/param/video/format-utils.h>
#include <spa/pod/builder.h>

#include <time.h>

#include <cerrno>
#include <cstring>

namespace platform {

struct FrameStream {
  pw_thread_loop* loop = nullptr;
  pw_context* context = nullptr;
  pw_core* core = nullptr;
  spa_hook coreListener = {};
  pw_stream* stream = nullptr;
  spa_hook streamListener = {};
  int width = 0;  // announced
  int height = 0;
  int formatWidth = 0;  // agreed with the consumer; 0 while none is
  int formatHeight = 0;
  bool streaming = false;
  bool failed = false;
  std::string failure;  // what failed, for the user
  pw_buffer* filling = nullptr;  // between begin and finish
  // A buffer handed back unfilled: it is handed out again first, since a
  // queued one would go out to the consumer empty.
  pw_buffer* spare = nullptr;
  uint64_t frames = 0;
};

namespace {

// A format, a buffer and a meta parameter fit with room to spare.
constexpr size_t kParamBytes = 1024;

const spa_pod* BuildFormat(spa_pod_builder* builder, int width, int height) {
  spa_video_info_raw info;
  std::memset(&info, 0, sizeof info);
  info.format = SPA_VIDEO_FORMAT_BGRx;
  info.size.width = (uint32_t)width;
  info.size.height = (uint32_t)height;
  // 0/1: a variable rate, the rate the program draws at.
  info.framerate.num = 0;
  info.framerate.denom = 1;
  return spa_format_video_raw_build(builder, SPA_PARAM_EnumFormat, &info);
}

void OnParamChanged(void* data, uint32_t id, const spa_pod* param) {
  FrameStream* s = (FrameStream*)data;
  if (id != SPA_PARAM_Format) return;
  s->formatWidth = s->formatHeight = 0;
  if (!param) return;
  spa_video_info_raw info;
  std::memset(&info, 0, sizeof info);
  if (spa_format_video_raw_parse(param, &info) < 0 || info.format != SPA_VIDEO_FORMAT_BGRx) return;
  s->formatWidth = (int)info.size.width;
  s->formatHeight = (int)info.size.height;
  int stride = s->formatWidth * 4;

  uint8_t bytes[kParamBytes];
  spa_pod_builder b = SPA_POD_BUILDER_INIT(bytes, sizeof bytes);
  const spa_pod* params[2];
  // Enough buffers that one is free while the consumer still holds the last.
  params[0] = (const spa_pod*)spa_pod_builder_add_object(
      &b, SPA_TYPE_OBJECT_ParamBuffers, SPA_PARAM_Buffers, SPA_PARAM_BUFFERS_buffers,
      SPA_POD_CHOICE_RANGE_Int(4, 2, 8), SPA_PARAM_BUFFERS_blocks, SPA_POD_Int(1), SPA_PARAM_BUFFERS_size,
      SPA_POD_Int(stride * s->formatHeight), SPA_PARAM_BUFFERS_stride, SPA_POD_Int(stride),
      SPA_PARAM_BUFFERS_dataType, SPA_POD_CHOICE_FLAGS_Int((1 << SPA_DATA_MemFd) | (1 << SPA_DATA_MemPtr)));
  params[1] = (const spa_pod*)spa_pod_builder_add_object(
      &b, SPA_TYPE_OBJECT_ParamMeta, SPA_PARAM_Meta, SPA_PARAM_META_type, SPA_POD_Id(SPA_META_Header),
      SPA_PARAM_META_size, SPA_POD_Int(sizeof(spa_meta_header)));
  pw_stream_update_params(s->stream, params, 2);
}

void OnRemoveBuffer(void* data, pw_buffer* buffer) {
  FrameStream* s = (FrameStream*)data;
  if (s->spare == buffer) s->spare = nullptr;
}

void OnStateChanged(void* data, pw_stream_state, pw_stream_state state, const char* error) {
  FrameStream* s = (FrameStream*)data;
  s->streaming = state == PW_STREAM_STATE_STREAMING;
  if (state == PW_STREAM_STATE_ERROR && !s->failed) {
    s->failed = true;
    s->failure = std::string("the stream failed: ") + (error ? error : "stream error");
  }
}

void OnCoreError(void* data, uint32_t id, int, int res, const char* message) {
  FrameStream* s = (FrameStream*)data;
  // Errors of other objects are answers to requests this stream never made.
  if (id != PW_ID_CORE) return;
  s->streaming = false;
  // The stream's own error follows the daemon's, and says less.
  s->failed = true;
  s->failure = std::string("the PipeWire daemon went away: ") + (message ? message : "connection error") + " (" +
               std::strerror(-res) + ")";
}

pw_stream_events MakeStreamEvents() {
  pw_stream_events events;
  std::memset(&events, 0, sizeof events);
  events.version = PW_VERSION_STREAM_EVENTS;
  events.state_changed = OnStateChanged;
  events.param_changed = OnParamChanged;
  events.remove_buffer = OnRemoveBuffer;
  return events;
}

pw_core_events MakeCoreEvents() {
  pw_core_events events;
  std::memset(&events, 0, sizeof events);
  events.version = PW_VERSION_CORE_EVENTS;
  events.error = OnCoreError;
  return events;
}

const pw_stream_events streamEvents = MakeStreamEvents();
const pw_core_events coreEvents = MakeCoreEvents();

uint64_t GetMonotonicNs() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return (uint64_t)now.tv_sec * 1000000000ull + (uint64_t)now.tv_nsec;
}

}  // namespace

FrameStream* OpenFrameStream(const char* nodeName, int width, int height, std::string* error) {
  auto fail = [&](FrameStream* s, const char* why) -> FrameStream* {
    if (error) *error = why;
    CloseFrameStream(s);
    return nullptr;
  };
  if (width <= 0 || height <= 0) return fail(nullptr, "the picture has no size yet");
  pw_init(nullptr, nullptr);
  FrameStream* s = new FrameStream;
  s->width = width;
  s->height = height;
  s->loop = pw_thread_loop_new("lumivex-frames", nullptr);
  if (!s->loop) return fail(s, "no PipeWire loop could be made");
  s->context = pw_context_new(pw_thread_loop_get_loop(s->loop), nullptr, 0);
  if (!s->context) return fail(s, "no PipeWire context could be made");
  if (pw_thread_loop_start(s->loop) < 0) return fail(s, "the PipeWire loop did not start");

  pw_thread_loop_lock(s->loop);
  // The socket connect answers at once: refused, or no socket at all.
  s->core = pw_context_connect(s->context, nullptr, 0);
  if (!s->core) {
    std::string why = std::string("no PipeWire daemon to connect to (") + std::strerror(errno) + ")";
    pw_thread_loop_unlock(s->loop);
    if (error) *error = why;
    CloseFrameStream(s);
    return nullptr;
  }
  pw_core_add_listener(s->core, &s->coreListener, &coreEvents, s);
  // The desktop portal's camera interface, through which OBS and other
  // sandboxed programs find video sources, lists only nodes in the Camera role.
  pw_properties* props = pw_properties_new(PW_KEY_MEDIA_TYPE, "Video", PW_KEY_MEDIA_CATEGORY, "Capture",
                                           PW_KEY_MEDIA_ROLE, "Camera", PW_KEY_MEDIA_CLASS, "Video/Source",
                                           PW_KEY_NODE_NAME, nodeName,
                                           PW_KEY_NODE_DESCRIPTION, nodeName, PW_KEY_APP_NAME, nodeName, nullptr);
  s->stream = pw_stream_new(s->core, nodeName, props);
  if (!s->stream) {
    pw_thread_loop_unlock(s->loop);
    return fail(s, "no PipeWire stream could be made");
  }
  pw_stream_add_listener(s->stream, &s->streamListener, &streamEvents, s);
  uint8_t bytes[kParamBytes];
  spa_pod_builder b = SPA_POD_BUILDER_INIT(bytes, sizeof bytes);
  const spa_pod* params[1] = {BuildFormat(&b, width, height)};
  int res = pw_stream_connect(s->stream, PW_DIRECTION_OUTPUT, PW_ID_ANY,
                              (pw_stream_flags)(PW_STREAM_FLAG_DRIVER | PW_STREAM_FLAG_MAP_BUFFERS), params, 1);
  pw_thread_loop_unlock(s->loop);
  if (res < 0) return fail(s, "the PipeWire stream did not connect");
  return s;
}

void CloseFrameStream(FrameStream* s) {
  if (!s) return;
  if (s->loop) pw_thread_loop_stop(s->loop);
  // With the loop stopped nothing else touches the stream.
  if (s->stream) pw_stream_destroy(s->stream);
  if (s->core) pw_core_disconnect(s->core);
  if (s->context) pw_context_destroy(s->context);
  if (s->loop) pw_thread_loop_destroy(s->loop);
  delete s;
}

void ResizeFrameStream(FrameStream* s, int width, int height) {
  if (!s || width <= 0 || height <= 0 || (width == s->width && height == s->height)) return;
  pw_thread_loop_lock(s->loop);
  s->width = width;
  s->height = height;
  uint8_t bytes[kParamBytes];
  spa_pod_builder b = SPA_POD_BUILDER_INIT(bytes, sizeof bytes);
  const spa_pod* params[1] = {BuildFormat(&b, width, height)};
  pw_stream_update_params(s->stream, params, 1);
  pw_thread_loop_unlock(s->loop);
}

uint8_t* BeginStreamFrame(FrameStream* s, int* stride) {
  if (!s) return nullptr;
  pw_thread_loop_lock(s->loop);
  if (s->failed || !s->streaming || s->formatWidth != s->width || s->formatHeight != s->height) {
    pw_thread_loop_unlock(s->loop);
    return nullptr;
  }
  pw_buffer* buffer = s->spare ? s->spare : pw_stream_dequeue_buffer(s->stream);
  s->spare = nullptr;
  size_t bytes = (size_t)s->width * 4 * (size_t)s->height;
  spa_data* d = buffer && buffer->buffer->n_datas > 0 ? &buffer->buffer->datas[0] : nullptr;
  if (!d || !d->data || d->maxsize < bytes) {
    // Too small for the size agreed: kept until the buffers are renewed.
    s->spare = buffer;
    pw_thread_loop_unlock(s->loop);
    return nullptr;
  }
  // The lock stays held until FinishStreamFrame.
  s->filling = buffer;
  if (stride) *stride = s->width * 4;
  return (uint8_t*)d->data;
}

void FinishStreamFrame(FrameStream* s, bool filled) {
  if (!s || !s->filling) return;
  pw_buffer* buffer = s->filling;
  s->filling = nullptr;
  if (!filled) {
    s->spare = buffer;
    pw_thread_loop_unlock(s->loop);
    return;
  }
  spa_data* d = &buffer->buffer->datas[0];
  d->chunk->offset = 0;
  d->chunk->stride = s->width * 4;
  d->chunk->size = (uint32_t)(s->width * 4 * s->height);
  d->chunk->flags = SPA_CHUNK_FLAG_NONE;
  auto* header = (spa_meta_header*)spa_buffer_find_meta_data(buffer->buffer, SPA_META_Header, sizeof(spa_meta_header));
  if (header) {
    header->flags = 0;
    header->offset = 0;
    header->pts = (int64_t)GetMonotonicNs();
    header->dts_offset = 0;
    header->seq = s->frames;
  }
  pw_stream_queue_buffer(s->stream, buffer);
  s->frames++;
  // A driving stream's graph runs only when told to: once per frame.
  if (pw_stream_is_driving(s->stream)) pw_stream_trigger_process(s->stream);
  pw_thread_loop_unlock(s->loop);
}

bool HasFrameStreamFailed(FrameStream* s, std::string* why) {
  if (!s) return false;
  pw_thread_loop_lock(s->loop);
  bool failed = s->failed;
  if (failed && why) *why = s->failure;
  pw_thread_loop_unlock(s->loop);
  return failed;
}

uint64_t CountStreamFrames(const FrameStream* s) {
  if (!s) return 0;
  pw_thread_loop_lock(s->loop);
  uint64_t frames = s->frames;
  pw_thread_loop_unlock(s->loop);
  return frames;
}

}  // namespace platform

/* Put before SDL with LD_PRELOAD, it stands between the program and its
 * Vulkan driver: after Y3D_LOSE_AFTER submissions the device is lost, and
 * every call that can say so answers VK_ERROR_DEVICE_LOST, as after a
 * driver reset. With Y3D_NO_GLES set no OpenGL ES context can be made. A
 * message box prints its text on standard error instead of waiting for a
 * click. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <vulkan/vulkan.h>

static PFN_vkGetInstanceProcAddr real_get_proc;
static PFN_vkQueueSubmit real_submit;
static PFN_vkQueueWaitIdle real_queue_wait;
static long submits;
static int lost;

static int losing(void) {
  const char* after = getenv("Y3D_LOSE_AFTER");
  return after && submits > atol(after);
}

static VkResult VKAPI_CALL shim_submit(VkQueue queue, uint32_t count, const VkSubmitInfo* info, VkFence fence) {
  if (!lost) {
    submits++;
    if (!losing()) return real_submit(queue, count, info, fence);
    /* What was submitted before finishes, so nothing in use is freed. */
    if (real_queue_wait) real_queue_wait(queue);
    lost = 1;
  }
  return VK_ERROR_DEVICE_LOST;
}

#define LOST_AFTER_SUBMIT(name, params, args)                                   \
  static PFN_##name real_##name;                                               \
  static VkResult VKAPI_CALL shim_##name params {                              \
    return lost ? VK_ERROR_DEVICE_LOST : real_##name args;                     \
  }
LOST_AFTER_SUBMIT(vkWaitForFences, (VkDevice d, uint32_t n, const VkFence* f, VkBool32 all, uint64_t t),
                  (d, n, f, all, t))
LOST_AFTER_SUBMIT(vkDeviceWaitIdle, (VkDevice d), (d))
LOST_AFTER_SUBMIT(vkAcquireNextImageKHR,
                  (VkDevice d, VkSwapchainKHR s, uint64_t t, VkSemaphore m, VkFence f, uint32_t* i),
                  (d, s, t, m, f, i))
LOST_AFTER_SUBMIT(vkQueuePresentKHR, (VkQueue q, const VkPresentInfoKHR* p), (q, p))

static PFN_vkVoidFunction VKAPI_CALL shim_get_proc(VkInstance instance, const char* name) {
  PFN_vkVoidFunction real = real_get_proc(instance, name);
  if (!real || !instance) return real;
#define WRAP(fn)                                  \
  if (strcmp(name, #fn) == 0) {                   \
    real_##fn = (PFN_##fn)real;                   \
    return (PFN_vkVoidFunction)shim_##fn;         \
  }
  WRAP(vkWaitForFences)
  WRAP(vkDeviceWaitIdle)
  WRAP(vkAcquireNextImageKHR)
  WRAP(vkQueuePresentKHR)
#undef WRAP
  if (strcmp(name, "vkQueueWaitIdle") == 0) real_queue_wait = (PFN_vkQueueWaitIdle)real;
  if (strcmp(name, "vkQueueSubmit") == 0) {
    real_submit = (PFN_vkQueueSubmit)real;
    real_queue_wait = (PFN_vkQueueWaitIdle)real_get_proc(instance, "vkQueueWaitIdle");
    return (PFN_vkVoidFunction)shim_submit;
  }
  return real;
}

void* SDL_Vulkan_GetVkGetInstanceProcAddr(void) {
  void* (*next)(void) = (void* (*)(void))dlsym(RTLD_NEXT, "SDL_Vulkan_GetVkGetInstanceProcAddr");
  real_get_proc = next ? (PFN_vkGetInstanceProcAddr)next() : NULL;
  return real_get_proc ? (void*)shim_get_proc : NULL;
}

void* SDL_GL_CreateContext(void* window) {
  if (getenv("Y3D_NO_GLES")) return NULL;
  void* (*next)(void*) = (void* (*)(void*))dlsym(RTLD_NEXT, "SDL_GL_CreateContext");
  return next ? next(window) : NULL;
}

int SDL_ShowSimpleMessageBox(unsigned flags, const char* title, const char* message, void* window) {
  (void)flags;
  (void)window;
  fprintf(stderr, "message box %s: %s\n", title, message);
  return 0;
}

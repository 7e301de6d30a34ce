// The Vulkan 1.2 back end: start, device and stop; render passes and
// pipelines; pictures, meshes and uploads; the frame and its present; and
// culling of the frame's terrain meshes on the GPU. Main thread only; the
// GPU runs up to two frames behind.
#define VK_NO_PROTOTYPES
#include <vulkan/vulkan.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "base/sdl_layer.h"
#include "render/renderer.h"
#include "render/vulkan/spirv_modules.h"

namespace y3d {
namespace {

// One list names every Vulkan function the back end calls, and it is expanded twice: VK_FUNCTIONS
// turns each entry into a pointer member, and vk_start turns each into a load and a null check.
// With prototypes switched off there is nothing else to call, so a new Vulkan call needs its name
// added here first. Being listed also makes a function compulsory: if one cannot be found, the
// start fails.
#define Y3D_VK_FUNCTIONS(X)                                                                                     \
  X(vkAcquireNextImageKHR) X(vkAllocateCommandBuffers) X(vkAllocateDescriptorSets) X(vkAllocateMemory)         \
  X(vkBeginCommandBuffer) X(vkBindBufferMemory) X(vkBindImageMemory) X(vkCmdBeginRenderPass)                    \
  X(vkCmdBindDescriptorSets) X(vkCmdBindPipeline) X(vkCmdBindVertexBuffers) X(vkCmdCopyBuffer)                  \
  X(vkCmdCopyBufferToImage) X(vkCmdDispatch) X(vkCmdResetQueryPool) X(vkCmdWriteTimestamp) X(vkCmdDraw) X(vkCmdDrawIndirect) X(vkCmdEndRenderPass)            \
  X(vkCmdPipelineBarrier) X(vkCmdSetScissor) X(vkCmdSetViewport) X(vkCreateBuffer) X(vkCreateCommandPool)       \
  X(vkCreateComputePipelines) X(vkCreateDescriptorPool) X(vkCreateDescriptorSetLayout) X(vkCreateDevice)        \
  X(vkCreateFence) X(vkCreateFramebuffer) X(vkCreateGraphicsPipelines) X(vkCreateImage) X(vkCreateImageView)    \
  X(vkCreatePipelineLayout) X(vkCreateQueryPool) X(vkCreateRenderPass) X(vkCreateSampler) X(vkCreateSemaphore)                      \
  X(vkCreateShaderModule) X(vkCreateSwapchainKHR) X(vkDestroyBuffer) X(vkDestroyCommandPool)                    \
  X(vkDestroyDescriptorPool) X(vkDestroyDescriptorSetLayout) X(vkDestroyDevice) X(vkDestroyFence)               \
  X(vkDestroyFramebuffer) X(vkDestroyImage) X(vkDestroyImageView) X(vkDestroyInstance) X(vkDestroyPipeline)     \
  X(vkDestroyPipelineLayout) X(vkDestroyQueryPool) X(vkDestroyRenderPass) X(vkDestroySampler) X(vkDestroySemaphore)                   \
  X(vkDestroyShaderModule) X(vkDestroySurfaceKHR) X(vkDestroySwapchainKHR) X(vkDeviceWaitIdle)                  \
  X(vkEndCommandBuffer) X(vkEnumeratePhysicalDevices) X(vkFreeDescriptorSets) X(vkFreeMemory)                   \
  X(vkGetBufferMemoryRequirements) X(vkGetDeviceQueue) X(vkGetImageMemoryRequirements)                          \
  X(vkGetPhysicalDeviceFeatures) X(vkGetPhysicalDeviceFormatProperties) X(vkGetPhysicalDeviceMemoryProperties)  \
  X(vkGetPhysicalDeviceProperties) X(vkGetPhysicalDeviceQueueFamilyProperties)                                  \
  X(vkGetPhysicalDeviceSurfaceCapabilitiesKHR) X(vkGetPhysicalDeviceSurfaceFormatsKHR)                          \
  X(vkGetPhysicalDeviceSurfaceSupportKHR) X(vkGetQueryPoolResults) X(vkGetSwapchainImagesKHR) X(vkMapMemory) X(vkQueuePresentKHR)        \
  X(vkQueueSubmit) X(vkResetCommandPool) X(vkResetFences) X(vkUpdateDescriptorSets) X(vkWaitForFences)

// The members carry the exact Vulkan names, so a call reads vk.f.vkCmdDraw. They are null until
// vk_start has made the instance and filled them in, and null again after vk_stop.
struct VK_FUNCTIONS {
#define Y3D_VK_MEMBER(name) PFN_##name name = nullptr;
  Y3D_VK_FUNCTIONS(Y3D_VK_MEMBER)
#undef Y3D_VK_MEMBER
};

// Size of each slot's stream buffer, 8 MiB or 8,388,608 bytes. It is no hard limit: a piece that
// does not fit gets a buffer of its own in stage_room.
constexpr VkDeviceSize STREAM_BYTES = 8u << 20;
// Starting size of each slot's uniform buffer; uniform_room doubles it when a frame needs more.
// With a 256-byte alignment a 1648-byte block takes up 1792 bytes, so 585 of them fit before the
// first growth.
constexpr VkDeviceSize UNIFORM_BYTES = 1u << 20;
// The byte size of the block write_frame_constants fills, where the last field starts at 1636 and
// is 12 bytes long. It is also the range written into the descriptor set, so both must change
// together with the shaders' block.
constexpr VkDeviceSize FRAME_CONSTANT_BYTES = 1648;
// 56 floats of 4 bytes, the array that vk_run_post_pass builds.
constexpr VkDeviceSize FINISH_CONSTANT_BYTES = 224;
// Space bound for the culling constants: the planes take bytes 0 to 95 and the piece count the
// four at 96; the rest is zeroed.
constexpr VkDeviceSize CULL_CONSTANT_BYTES = 256;
// Most meshes one GPU culling call may take. It sizes the indirect draws buffer, 32768 * 16 =
// 524,288 bytes, and vk_cull_and_draw sends longer lists to the CPU path.
constexpr int CULL_LIMIT = 32768;

// A buffer with memory of its own. Copying the struct copies the handles, not the buffer, so one
// holder must give it up, through drop_buffer at once or release_buffer once the GPU is done.
struct VK_BUFFER {
  VkBuffer buffer = VK_NULL_HANDLE;
  VkDeviceMemory memory = VK_NULL_HANDLE;
  // Set for host-visible buffers and null for device-local ones. The mapping lasts as long as the
  // memory does, so nothing here unmaps it, and the memory is coherent, so writes need no flush.
  uint8_t* mapped = nullptr;
};

// An image, its memory and one view over all its levels and layers. make_image may hand back an
// image without a view, so callers test the view, not the image, before using it.
struct VK_IMAGE {
  VkImage image = VK_NULL_HANDLE;
  VkDeviceMemory memory = VK_NULL_HANDLE;
  VkImageView view = VK_NULL_HANDLE;
};

// A row of vk.pictures; its index is the PICTURE_ID. The row outlives its image: an update can
// swap the image, view and set underneath while the id stays the same.
struct VK_PICTURE {
  VkImage image = VK_NULL_HANDLE;
  VkDeviceMemory memory = VK_NULL_HANDLE;
  VkImageView view = VK_NULL_HANDLE;
  // Null when no descriptor set could be had; the draw calls then skip the picture and
  // material_set uses the blank one.
  VkDescriptorSet set = VK_NULL_HANDLE;
  // Stays 0 for pictures from vk_create_compressed_picture, so a later RGBA update never matches
  // the size and makes a new image instead of copying into a block format.
  int width = 0;
  int height = 0;
  // Serial of the last frame that drew it by a picture argument. When it equals vk.serial during
  // recording, new pixels must go to a fresh image, because uploads run ahead of that frame's
  // draws.
  uint64_t drawn = 0;
  uint8_t in_use = 0;
  uint8_t blocks = 0;  // of 4x4 blocks, filled in bands of rows
};

// A row of vk.meshes, with the MESH_ID as its index. A mesh in use may still have no buffer or a
// count of 0, and is then passed over when drawing.
struct VK_MESH {
  VkBuffer buffer = VK_NULL_HANDLE;
  VkDeviceMemory memory = VK_NULL_HANDLE;
  int count = 0;
  // Vertices the buffer has room for, while count says how many are drawn. With a capacity of 300
  // an update to 200 vertices keeps the buffer, and one to 301 replaces it.
  int capacity = 0;
  uint64_t drawn = 0;
  uint8_t in_use = 0;
};

// Things to destroy once the GPU has finished the frame numbered serial. Null members are skipped,
// so one entry can carry just a buffer, a picture with its set, or a framebuffer alone.
struct RELEASE_ENTRY {
  VkBuffer buffer = VK_NULL_HANDLE;
  VkDeviceMemory buffer_memory = VK_NULL_HANDLE;
  VkImage image = VK_NULL_HANDLE;
  VkDeviceMemory image_memory = VK_NULL_HANDLE;
  VkImageView view = VK_NULL_HANDLE;
  VkFramebuffer framebuffer = VK_NULL_HANDLE;
  VkDescriptorSet set = VK_NULL_HANDLE;
  uint64_t serial = 0;
};

// What one frame in flight owns. Two slots take turns, so the CPU can record one while the GPU
// still works on the other. A slot's buffers and sets may be rewritten only after its fence has
// been waited for, which begin_recording_slot does before it resets the cursors.
struct FRAME_SLOT {
  VkCommandPool pool = VK_NULL_HANDLE;
  // Takes copies, layout changes and the culling dispatch. It is submitted ahead of the draw
  // buffer, so whatever is recorded here takes effect before any draw of the frame, whatever the
  // order of the calls was.
  VkCommandBuffer upload = VK_NULL_HANDLE;
  VkCommandBuffer draw = VK_NULL_HANDLE;
  VkFence fence = VK_NULL_HANDLE;
  // Signalled when the acquired swapchain image may be written; the frame's submission waits on
  // it.
  VkSemaphore image_ready = VK_NULL_HANDLE;
  VK_BUFFER stream;
  VkDeviceSize stream_cursor = 0;
  // Points at the uniform buffer with a dynamic offset, so one set serves every block of constants
  // in the frame. When the buffer grows, this set and finish_set are replaced with it.
  VkDescriptorSet frame_set = VK_NULL_HANDLE;
  VkDescriptorSet finish_set = VK_NULL_HANDLE;
  VK_BUFFER uniforms;
  VkDeviceSize uniform_bytes = 0;
  VkDeviceSize uniform_cursor = 0;
  // Number of the frame last recorded in this slot. Once the fence is signalled, everything
  // released up to that number can be destroyed.
  uint64_t serial = 0;
  VkDescriptorSet cull_set = VK_NULL_HANDLE;
  bool timed = false;  // its frame wrote the pass timestamps
};

struct SWAP_IMAGE {
  VkImage image = VK_NULL_HANDLE;
  VkImageView view = VK_NULL_HANDLE;
  VkFramebuffer framebuffer = VK_NULL_HANDLE;
  // Kept per swapchain image, not per slot: presenting waits on it, and the frame fence says
  // nothing about when that wait is over. Getting the same image again does.
  VkSemaphore finished = VK_NULL_HANDLE;
};

// The off-screen picture the world is drawn into when a post pass is needed, at the render scale's
// size. The post pass then reads picture through set while drawing to the window.
struct WORLD_TARGET {
  VK_IMAGE colour;  // multisampled, only with 4 samples
  VK_IMAGE depth;
  VK_IMAGE picture;
  VkFramebuffer framebuffer = VK_NULL_HANDLE;
  VkDescriptorSet set = VK_NULL_HANDLE;
  int width = 0;
  int height = 0;
};

// Square RGBA layers with a full chain of smaller levels. With no set, vk_begin_frame binds the
// blank array in its place.
struct TEXTURE_ARRAY {
  VK_IMAGE image;
  VkDescriptorSet set = VK_NULL_HANDLE;
  int size = 0;
  int layers = 0;
  int levels = 0;
};

// Everything for GPU culling, made at the first vk_cull_and_draw. tried is set before the attempt,
// so a failure is not repeated each frame and the CPU path is used from then on.
struct CULL_PARTS {
  bool tried = false;
  bool ready = false;
  VkDescriptorSetLayout set_layout = VK_NULL_HANDLE;
  VkPipelineLayout layout = VK_NULL_HANDLE;
  VkPipeline pipeline = VK_NULL_HANDLE;
  VkDescriptorPool pool = VK_NULL_HANDLE;
  // One 16-byte indirect draw record for each piece, written by the compute shader and read by the
  // draws. Both slots share this single buffer, hence the barrier ahead of each dispatch.
  VK_BUFFER draws;
  uint64_t used_serial = 0;  // the frame whose call took the GPU path
};

// Indexes into vk.pipelines. The order matters: vk_start insists on P_SKY through P_LETTERS, while
// those after it may be missing and have a fallback or switch their feature off.
enum PIPELINE_KIND {
  P_SKY,
  P_WORLD,
  P_WORLD_CLEAR,
  P_FIGURE,
  P_FIGURE_BLENDED,
  P_FLAT,
  P_LETTERS,
  P_FLAT_ADDITIVE,
  P_LETTERS_ADDITIVE,
  P_FINISH,
  P_COUNT
};

// The whole state of the back end in one object. vk_stop resets it by assigning a fresh one, so
// each member's default must be the right value before a start.
struct VK_STATE {
  sdl3::SDL_Window* window = nullptr;
  VK_FUNCTIONS f;
  PFN_vkGetInstanceProcAddr get_proc = nullptr;
  VkInstance instance = VK_NULL_HANDLE;
  VkSurfaceKHR surface = VK_NULL_HANDLE;
  VkPhysicalDevice card = VK_NULL_HANDLE;
  VkPhysicalDeviceMemoryProperties memory_types{};
  // Offsets of uniform blocks must be multiples of this; the card's own limit replaces it in
  // vk_start.
  VkDeviceSize uniform_alignment = 256;
  uint32_t family = 0;
  VkDevice device = VK_NULL_HANDLE;
  VkQueue queue = VK_NULL_HANDLE;
  VkFormat colour_format = VK_FORMAT_R8G8B8A8_UNORM;
  VkFormat depth_format = VK_FORMAT_D32_SFLOAT;
  // Four samples when the card offers them for both colour and depth, else one. Passes,
  // framebuffers and pipelines all depend on it, so it must not change after vk_start.
  VkSampleCountFlagBits samples = VK_SAMPLE_COUNT_1_BIT;
  bool bc = false;
  bool astc = false;
  VkSampler layer_sampler = VK_NULL_HANDLE;
  VkSampler picture_sampler = VK_NULL_HANDLE;
  VkDescriptorSetLayout frame_layout = VK_NULL_HANDLE;
  VkDescriptorSetLayout layer_layout = VK_NULL_HANDLE;
  VkDescriptorSetLayout picture_layout = VK_NULL_HANDLE;
  VkPipelineLayout pipeline_layout = VK_NULL_HANDLE;
  VkDescriptorPool pool = VK_NULL_HANDLE;
  VkRenderPass window_pass = VK_NULL_HANDLE;
  VkRenderPass world_pass = VK_NULL_HANDLE;
  VkPipeline pipelines[P_COUNT] = {};
  FRAME_SLOT slots[2];
  int slot = 0;
  // Number of the frame now being recorded, counted up by begin_recording_slot. Releases and drawn
  // marks are stamped with it.
  uint64_t serial = 0;
  // Highest serial whose fence has been waited for. A release entry is destroyed once its serial
  // is no greater than this.
  uint64_t completed = 0;
  // True while the draw buffer has an open render pass, from a successful vk_begin_frame to
  // vk_end_frame. Draw calls do nothing without it.
  bool recording = false;
  // True while the current slot's upload buffer takes commands. After the start that holds between
  // frames as well, so pictures and meshes can be made at any time outside the end of a frame.
  bool upload_open = false;
  // True while the world is being drawn into vk.target and not into the window.
  bool post_active = false;
  std::vector<VK_PICTURE> pictures;
  std::vector<VK_MESH> meshes;
  std::vector<RELEASE_ENTRY> releases;
  VkSwapchainKHR swapchain = VK_NULL_HANDLE;
  // Cleared when the window changes size or presenting says the chain no longer fits; the next
  // vk_begin_frame then rebuilds it.
  bool swapchain_valid = false;
  VkExtent2D extent{0, 0};
  uint32_t image_index = 0;
  std::vector<SWAP_IMAGE> swap_images;
  VK_IMAGE window_colour;
  VK_IMAGE window_depth;
  WORLD_TARGET target;
  TEXTURE_ARRAY array;
  VK_PICTURE blank_picture;
  TEXTURE_ARRAY blank_array;
  // Kept as an id and looked up at each bind, so it may name a picture that has since been freed.
  PICTURE_ID material = -1;
  int width = 1;
  int height = 1;
  FRAME_SCENE scene = neutral_scene();
  CULL_PARTS cull;
  // Pass timing: STAMPS timestamps a slot (the frame's start, then each
  // pass's end, each with its spare); ns a tick, 0 when the queue keeps no
  // timestamps.
  float timestamp_period = 0;
  bool timing = false;
  VkQueryPool timestamps = VK_NULL_HANDLE;
  double pass_ms[PASS_COUNT] = {};
  bool pass_ms_known = false;
};

// The one instance; everything in this namespace works on it, on the main thread.
VK_STATE vk;

// Prints the sentence with its code, flushing so that the line is out even if the program dies
// next. Vulkan's result codes and the file's own small negative numbers share the code argument;
// device loss is also passed on to the front end.
void report(const char* sentence, int code) {
  std::printf("yorvane3d: Vulkan: %s (%d)\n", sentence, code);
  std::fflush(stdout);
  if (code == VK_ERROR_DEVICE_LOST) set_vulkan_device_lost();
}

// Notes device loss of a call whose failure is otherwise handled quietly.
VkResult noted(VkResult r) {
  if (r == VK_ERROR_DEVICE_LOST) set_vulkan_device_lost();
  return r;
}

// The next multiple of to at or above v: 100 with 16 gives (100 + 15) / 16 * 16 = 112, and 112
// stays 112. A zero alignment leaves v as it is.
VkDeviceSize round_up(VkDeviceSize v, VkDeviceSize to) { return to ? (v + to - 1) / to * to : v; }

FRAME_SLOT& current() { return vk.slots[vk.slot]; }

// ---- Memory, buffers and images ----

bool choose_memory(uint32_t allowed, VkMemoryPropertyFlags want, VkMemoryPropertyFlags fallback, uint32_t* type) {
  // The first round looks for the wanted properties and the second for the fallback. A fallback of
  // 0 accepts any type the resource allows, so device-local memory is a preference for buffers and
  // not a demand.
  for (int pass = 0; pass < 2; pass++) {
    VkMemoryPropertyFlags need = pass == 0 ? want : fallback;
    for (uint32_t i = 0; i < vk.memory_types.memoryTypeCount; i++)
      if ((allowed & (1u << i)) && (vk.memory_types.memoryTypes[i].propertyFlags & need) == need) {
        *type = i;
        return true;
      }
  }
  report("no memory of the kind needed", -2);
  return false;
}

// Each buffer and image gets an allocation of its own, with no sharing, so the memory is bound at
// offset 0 and freed along with its owner.
VkDeviceMemory allocate(VkMemoryRequirements need, VkMemoryPropertyFlags want, VkMemoryPropertyFlags fallback) {
  uint32_t type = 0;
  if (!choose_memory(need.memoryTypeBits, want, fallback, &type)) return VK_NULL_HANDLE;
  VkMemoryAllocateInfo info{};
  info.sType = VK_STRUCTURE_TYPE_MEMORY_ALLOCATE_INFO;
  info.allocationSize = need.size;
  info.memoryTypeIndex = type;
  VkDeviceMemory memory = VK_NULL_HANDLE;
  VkResult r = vk.f.vkAllocateMemory(vk.device, &info, nullptr, &memory);
  if (r != VK_SUCCESS) {
    report("memory could not be had", r);
    return VK_NULL_HANDLE;
  }
  return memory;
}

// Makes, binds and, for host-visible use, maps a buffer. On any failure it undoes the steps
// already taken and returns an empty struct, so callers need to test only the buffer handle.
VK_BUFFER make_buffer(VkDeviceSize size, VkBufferUsageFlags use, bool host_visible) {
  VK_BUFFER b;
  VkBufferCreateInfo info{};
  info.sType = VK_STRUCTURE_TYPE_BUFFER_CREATE_INFO;
  // Vulkan forbids buffers of size 0, so an empty request gets 4 bytes.
  info.size = size ? size : 4;
  info.usage = use;
  info.sharingMode = VK_SHARING_MODE_EXCLUSIVE;
  VkResult r = vk.f.vkCreateBuffer(vk.device, &info, nullptr, &b.buffer);
  if (r != VK_SUCCESS) {
    report("a buffer could not be made", r);
    return VK_BUFFER();
  }
  VkMemoryRequirements need;
  vk.f.vkGetBufferMemoryRequirements(vk.device, b.buffer, &need);
  const VkMemoryPropertyFlags host = VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT;
  b.memory = host_visible ? allocate(need, host, host) : allocate(need, VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT, 0);
  if (!b.memory) {
    vk.f.vkDestroyBuffer(vk.device, b.buffer, nullptr);
    return VK_BUFFER();
  }
  vk.f.vkBindBufferMemory(vk.device, b.buffer, b.memory, 0);
  if (host_visible) {
    void* at = nullptr;
    r = vk.f.vkMapMemory(vk.device, b.memory, 0, VK_WHOLE_SIZE, 0, &at);
    if (r != VK_SUCCESS) {
      report("memory could not be had", r);
      vk.f.vkDestroyBuffer(vk.device, b.buffer, nullptr);
      vk.f.vkFreeMemory(vk.device, b.memory, nullptr);
      return VK_BUFFER();
    }
    b.mapped = static_cast<uint8_t*>(at);
  }
  return b;
}

// Destroys at once, so the GPU must no longer use the buffer; release_buffer is the one for
// buffers a frame may still read.
void drop_buffer(VK_BUFFER& b) {
  if (b.buffer) vk.f.vkDestroyBuffer(vk.device, b.buffer, nullptr);
  if (b.memory) vk.f.vkFreeMemory(vk.device, b.memory, nullptr);
  b = VK_BUFFER();
}

// Makes an image in the undefined layout with memory and a view. Callers that copy into it or
// sample it must first move it to a known layout with image_barrier; for attachments the render
// pass does that. array_view asks for a 2D array view even with a single layer, as the texture
// array's binding needs.
VK_IMAGE make_image(int width, int height, int levels, int layers, VkFormat format, VkImageUsageFlags use,
                    VkSampleCountFlagBits samples, VkImageAspectFlags aspect, bool array_view) {
  VK_IMAGE m;
  VkImageCreateInfo info{};
  info.sType = VK_STRUCTURE_TYPE_IMAGE_CREATE_INFO;
  info.imageType = VK_IMAGE_TYPE_2D;
  info.format = format;
  info.extent = {(uint32_t)width, (uint32_t)height, 1};
  info.mipLevels = (uint32_t)levels;
  info.arrayLayers = (uint32_t)layers;
  info.samples = samples;
  info.tiling = VK_IMAGE_TILING_OPTIMAL;
  info.usage = use;
  info.sharingMode = VK_SHARING_MODE_EXCLUSIVE;
  info.initialLayout = VK_IMAGE_LAYOUT_UNDEFINED;
  VkResult r = vk.f.vkCreateImage(vk.device, &info, nullptr, &m.image);
  if (r != VK_SUCCESS) {
    report("an image could not be made", r);
    return VK_IMAGE();
  }
  VkMemoryRequirements need;
  vk.f.vkGetImageMemoryRequirements(vk.device, m.image, &need);
  VkMemoryPropertyFlags want = VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT;
  // Attachments that never leave the render pass can live in tile memory on cards that offer
  // lazily allocated memory. Where no such type exists, allocate falls back to plain device-local
  // memory.
  if (use & VK_IMAGE_USAGE_TRANSIENT_ATTACHMENT_BIT) want |= VK_MEMORY_PROPERTY_LAZILY_ALLOCATED_BIT;
  m.memory = allocate(need, want, VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT);
  if (!m.memory) {
    vk.f.vkDestroyImage(vk.device, m.image, nullptr);
    return VK_IMAGE();
  }
  vk.f.vkBindImageMemory(vk.device, m.image, m.memory, 0);
  VkImageViewCreateInfo view{};
  view.sType = VK_STRUCTURE_TYPE_IMAGE_VIEW_CREATE_INFO;
  view.image = m.image;
  view.viewType = array_view ? VK_IMAGE_VIEW_TYPE_2D_ARRAY : VK_IMAGE_VIEW_TYPE_2D;
  view.format = format;
  view.subresourceRange = {aspect, 0, (uint32_t)levels, 0, (uint32_t)layers};
  r = vk.f.vkCreateImageView(vk.device, &view, nullptr, &m.view);
  if (r != VK_SUCCESS) {
    report("an image's view could not be made", r);
    // The image and its memory are still returned, so the caller has them to release; the null
    // view is the sign of failure.
    m.view = VK_NULL_HANDLE;
  }
  return m;
}

void drop_image(VK_IMAGE& m) {
  if (m.view) vk.f.vkDestroyImageView(vk.device, m.view, nullptr);
  if (m.image) vk.f.vkDestroyImage(vk.device, m.image, nullptr);
  if (m.memory) vk.f.vkFreeMemory(vk.device, m.memory, nullptr);
  m = VK_IMAGE();
}

// Allocates a set for one image from the shared pool. It writes binding 0 alone, because the
// sampler at binding 1 is fixed in the layout. It serves the layer layout and the picture layout
// alike, and expects the image to be in the shader-read layout whenever a draw samples it.
VkDescriptorSet make_picture_set(VkDescriptorSetLayout layout, VkImageView view) {
  VkDescriptorSetAllocateInfo info{};
  info.sType = VK_STRUCTURE_TYPE_DESCRIPTOR_SET_ALLOCATE_INFO;
  info.descriptorPool = vk.pool;
  info.descriptorSetCount = 1;
  info.pSetLayouts = &layout;
  VkDescriptorSet set = VK_NULL_HANDLE;
  VkResult r = vk.f.vkAllocateDescriptorSets(vk.device, &info, &set);
  if (r != VK_SUCCESS) {
    report("no descriptor set is left", r);
    return VK_NULL_HANDLE;
  }
  VkDescriptorImageInfo image{VK_NULL_HANDLE, view, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL};
  VkWriteDescriptorSet write{};
  write.sType = VK_STRUCTURE_TYPE_WRITE_DESCRIPTOR_SET;
  write.dstSet = set;
  write.dstBinding = 0;
  write.descriptorCount = 1;
  write.descriptorType = VK_DESCRIPTOR_TYPE_SAMPLED_IMAGE;
  write.pImageInfo = &image;
  vk.f.vkUpdateDescriptorSets(vk.device, 1, &write, 0, nullptr);
  return set;
}

// ---- Deferred release ----

void release_later(const RELEASE_ENTRY& entry) {
  // The entry is stamped with the frame being recorded, since that frame may already refer to the
  // resource. Example: something released during frame 5 is destroyed when the slot that recorded
  // frame 5 comes round again, at the start of frame 7. Entries with nothing in them are not
  // queued.
  RELEASE_ENTRY e = entry;
  e.serial = vk.serial;
  if (e.buffer || e.buffer_memory || e.image || e.image_memory || e.view || e.framebuffer || e.set)
    vk.releases.push_back(e);
}

// The set goes back to the pool, and a view goes before its image and an image before its memory.
// The caller must know that the GPU is done with all of them.
void destroy_entry(const RELEASE_ENTRY& e) {
  if (e.set) vk.f.vkFreeDescriptorSets(vk.device, vk.pool, 1, &e.set);
  if (e.framebuffer) vk.f.vkDestroyFramebuffer(vk.device, e.framebuffer, nullptr);
  if (e.view) vk.f.vkDestroyImageView(vk.device, e.view, nullptr);
  if (e.image) vk.f.vkDestroyImage(vk.device, e.image, nullptr);
  if (e.image_memory) vk.f.vkFreeMemory(vk.device, e.image_memory, nullptr);
  if (e.buffer) vk.f.vkDestroyBuffer(vk.device, e.buffer, nullptr);
  if (e.buffer_memory) vk.f.vkFreeMemory(vk.device, e.buffer_memory, nullptr);
}

// Destroys the finished entries and slides the rest to the front in one pass, so their order is
// kept and no second list is needed.
void release_completed() {
  size_t kept = 0;
  for (size_t i = 0; i < vk.releases.size(); i++) {
    if (vk.releases[i].serial <= vk.completed)
      destroy_entry(vk.releases[i]);
    else
      vk.releases[kept++] = vk.releases[i];
  }
  vk.releases.resize(kept);
}

// Hands the image, and the set that reads it if there is one, to the deferred queue and clears the
// caller's copy, so it cannot be released twice. An empty image is harmless here, as release_later
// drops empty entries.
void release_image(VK_IMAGE& m, VkDescriptorSet set = VK_NULL_HANDLE) {
  RELEASE_ENTRY e;
  e.image = m.image;
  e.image_memory = m.memory;
  e.view = m.view;
  e.set = set;
  release_later(e);
  m = VK_IMAGE();
}

void release_buffer(VK_BUFFER& b) {
  RELEASE_ENTRY e;
  e.buffer = b.buffer;
  e.buffer_memory = b.memory;
  release_later(e);
  b = VK_BUFFER();
}

// ---- Staging ----

struct STAGED {
  VkBuffer buffer = VK_NULL_HANDLE;
  VkDeviceSize offset = 0;
  uint8_t* at = nullptr;
};

// Room in the slot's stream buffer, else a buffer of its own that is
// released once this frame is done.
STAGED stage_room(VkDeviceSize size, VkDeviceSize alignment, VkBufferUsageFlags own_use) {
  STAGED s;
  FRAME_SLOT& slot = current();
  // With the cursor at 100 and an alignment of 16, a piece of 50 bytes goes to 112 and the cursor
  // moves to 162. The cursor returns to 0 only in begin_recording_slot, after the fence, so a
  // frame never overwrites data the GPU is still reading.
  VkDeviceSize at = round_up(slot.stream_cursor, alignment);
  if (slot.stream.buffer && at + size <= STREAM_BYTES) {
    slot.stream_cursor = at + size;
    s.buffer = slot.stream.buffer;
    s.offset = at;
    s.at = slot.stream.mapped + at;
    return s;
  }
  // The usage given by the caller matters only here; the stream buffer was made with all the
  // usages the callers need.
  VK_BUFFER own = make_buffer(size, own_use, true);
  if (!own.buffer) return s;
  s.buffer = own.buffer;
  s.at = own.mapped;
  // release_buffer clears own, so the handle and address are copied out first. The buffer is
  // queued for this frame's end and stays alive, still mapped, until the frame has run.
  release_buffer(own);
  return s;
}

// Puts upload data in staging memory. Null data means zeros, so a picture can be created without
// pixels and still have defined contents.
STAGED stage(const void* data, VkDeviceSize size) {
  STAGED s = stage_room(size, 16, VK_BUFFER_USAGE_TRANSFER_SRC_BIT);
  if (s.at) {
    if (data)
      std::memcpy(s.at, data, size);
    else
      std::memset(s.at, 0, size);
  }
  return s;
}

// Records a layout change of a colour image in the upload buffer, so it comes before this frame's
// draws. The levels always start at 0, while the layers are a range, which lets one layer of the
// array be rewritten on its own. from must be the image's true layout, or undefined when the old
// contents may be lost.
void image_barrier(VkImage image, VkImageLayout from, VkImageLayout to, VkPipelineStageFlags src_stage,
                   VkPipelineStageFlags dst_stage, VkAccessFlags src_access, VkAccessFlags dst_access,
                   uint32_t levels, uint32_t first_layer, uint32_t layers) {
  VkImageMemoryBarrier b{};
  b.sType = VK_STRUCTURE_TYPE_IMAGE_MEMORY_BARRIER;
  b.srcAccessMask = src_access;
  b.dstAccessMask = dst_access;
  b.oldLayout = from;
  b.newLayout = to;
  b.srcQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
  b.dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
  b.image = image;
  b.subresourceRange = {VK_IMAGE_ASPECT_COLOR_BIT, 0, levels, first_layer, layers};
  vk.f.vkCmdPipelineBarrier(current().upload, src_stage, dst_stage, 0, 0, nullptr, 0, nullptr, 1, &b);
}

// Rows from y of the image's level and layer, as tall as height.
void copy_to_image(VkImage image, const void* data, VkDeviceSize size, int width, int height, uint32_t level,
                   uint32_t layer, int y = 0) {
  // The image must be in the transfer-destination layout already. If staging fails nothing is
  // copied, but the callers' barriers still run, so the image ends up in the layout the shaders
  // expect. The row length is left at 0, meaning that the rows lie packed without gaps.
  STAGED s = stage(data, size);
  if (!s.buffer) return;
  VkBufferImageCopy copy{};
  copy.bufferOffset = s.offset;
  copy.imageSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, level, layer, 1};
  copy.imageOffset = {0, y, 0};
  copy.imageExtent = {(uint32_t)width, (uint32_t)height, 1};
  vk.f.vkCmdCopyBufferToImage(current().upload, s.buffer, image, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, 1, &copy);
}

// Uploads the whole of a one-level picture image and leaves it readable by shaders.
void fill_new_image(VkImage image, const void* data, VkDeviceSize size, int width, int height) {
  image_barrier(image, VK_IMAGE_LAYOUT_UNDEFINED, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL,
                VK_PIPELINE_STAGE_TOP_OF_PIPE_BIT, VK_PIPELINE_STAGE_TRANSFER_BIT, 0, VK_ACCESS_TRANSFER_WRITE_BIT, 1,
                0, 1);
  copy_to_image(image, data, size, width, height, 0, 0);
  image_barrier(image, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL,
                VK_PIPELINE_STAGE_TRANSFER_BIT, VK_PIPELINE_STAGE_FRAGMENT_SHADER_BIT, VK_ACCESS_TRANSFER_WRITE_BIT,
                VK_ACCESS_SHADER_READ_BIT, 1, 0, 1);
}

// Rows [y, y + rows) of a one-level picture image that shaders read,
// readable again after.
void refill_image_rows(VkImage image, const void* data, VkDeviceSize size, int width, int y, int rows) {
  // The first barrier also makes the copy wait for fragment shaders of the previous frame that may
  // still read the picture. The old layout is named and not given as undefined, so the rows
  // outside the band keep their pixels.
  image_barrier(image, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL,
                VK_PIPELINE_STAGE_FRAGMENT_SHADER_BIT, VK_PIPELINE_STAGE_TRANSFER_BIT, VK_ACCESS_SHADER_READ_BIT,
                VK_ACCESS_TRANSFER_WRITE_BIT, 1, 0, 1);
  copy_to_image(image, data, size, width, rows, 0, 0, y);
  image_barrier(image, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL,
                VK_PIPELINE_STAGE_TRANSFER_BIT, VK_PIPELINE_STAGE_FRAGMENT_SHADER_BIT, VK_ACCESS_TRANSFER_WRITE_BIT,
                VK_ACCESS_SHADER_READ_BIT, 1, 0, 1);
}

// ---- Uniform space ----

bool make_frame_sets(FRAME_SLOT& slot) {
  // Both sets use the same layout and the same buffer and differ in the range they see: the frame
  // constants or the finish constants. The base offset is 0, since the dynamic offset given at
  // bind time picks the block. slot.uniforms must be in place before the call; on failure the
  // slot's sets are left as they were.
  VkDescriptorSetLayout layouts[2] = {vk.frame_layout, vk.frame_layout};
  VkDescriptorSetAllocateInfo info{};
  info.sType = VK_STRUCTURE_TYPE_DESCRIPTOR_SET_ALLOCATE_INFO;
  info.descriptorPool = vk.pool;
  info.descriptorSetCount = 2;
  info.pSetLayouts = layouts;
  VkDescriptorSet sets[2] = {};
  VkResult r = vk.f.vkAllocateDescriptorSets(vk.device, &info, sets);
  if (r != VK_SUCCESS) {
    report("no descriptor set is left", r);
    return false;
  }
  slot.frame_set = sets[0];
  slot.finish_set = sets[1];
  VkDescriptorBufferInfo buffers[2] = {{slot.uniforms.buffer, 0, FRAME_CONSTANT_BYTES},
                                       {slot.uniforms.buffer, 0, FINISH_CONSTANT_BYTES}};
  VkWriteDescriptorSet writes[2] = {};
  for (int i = 0; i < 2; i++) {
    writes[i].sType = VK_STRUCTURE_TYPE_WRITE_DESCRIPTOR_SET;
    writes[i].dstSet = sets[i];
    writes[i].descriptorCount = 1;
    writes[i].descriptorType = VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER_DYNAMIC;
    writes[i].pBufferInfo = &buffers[i];
  }
  vk.f.vkUpdateDescriptorSets(vk.device, 2, writes, 0, nullptr);
  return true;
}

// An aligned offset of size bytes in the slot's uniform buffer, or -1. A
// full buffer is replaced by one twice as large (the old one lives until
// the frame is done), so no draw ever reads another draw's constants.
int64_t uniform_room(VkDeviceSize size) {
  // Blocks are handed out in rising order and never reused within the frame. Callers must read
  // slot.uniforms.mapped after this call, not before, because growth puts a new buffer in the
  // slot.
  FRAME_SLOT& slot = current();
  VkDeviceSize at = round_up(slot.uniform_cursor, vk.uniform_alignment);
  if (at + size <= slot.uniform_bytes) {
    slot.uniform_cursor = at + size;
    return (int64_t)at;
  }
  // A 1 MiB buffer becomes 2 MiB. The second operand covers a request larger than the doubled
  // size.
  VkDeviceSize bytes = std::max(slot.uniform_bytes * 2, round_up(size, vk.uniform_alignment));
  VK_BUFFER grown = make_buffer(bytes, VK_BUFFER_USAGE_UNIFORM_BUFFER_BIT, true);
  if (!grown.buffer) return -1;
  // A copy of the handles, so that the old buffer and sets can be put back if no new sets can be
  // had.
  FRAME_SLOT old = slot;
  slot.uniforms = grown;
  if (!make_frame_sets(slot)) {
    drop_buffer(slot.uniforms);
    slot.uniforms = old.uniforms;
    slot.frame_set = old.frame_set;
    slot.finish_set = old.finish_set;
    return -1;
  }
  // Draws recorded earlier in this frame still point at the old buffer and sets, so these go to
  // the deferred queue and are not destroyed here. An entry holds one set, so the second set needs
  // an entry of its own.
  RELEASE_ENTRY e;
  e.buffer = old.uniforms.buffer;
  e.buffer_memory = old.uniforms.memory;
  e.set = old.frame_set;
  release_later(e);
  RELEASE_ENTRY f;
  f.set = old.finish_set;
  release_later(f);
  slot.uniform_bytes = bytes;
  // The block asked for takes the start of the new buffer, hence the answer 0.
  slot.uniform_cursor = size;
  return 0;
}

// ---- Frame constants and world state ----

void write_frame_constants(float clear_pass) {
  // Writes a fresh copy of the scene's constants and binds it as set 0 for the draws that follow.
  // Earlier draws keep their own copy, which is how clear_pass can differ between draws of one
  // frame. If no room can be had, the block bound before stays in force.
  int64_t at = uniform_room(FRAME_CONSTANT_BYTES);
  if (at < 0) return;
  FRAME_SLOT& slot = current();
  uint8_t* p = slot.uniforms.mapped + at;
  // The mapped memory still holds bytes of an older frame, so gaps between fields would otherwise
  // carry stale values.
  std::memset(p, 0, FRAME_CONSTANT_BYTES);
  const FRAME_SCENE& s = vk.scene;
  auto put = [&](size_t offset, const void* data, size_t bytes) { std::memcpy(p + offset, data, bytes); };
  // The offsets follow the shader's block, where a three-float vector is followed by a single
  // float to fill its 16 bytes: eye at 128 takes 12 bytes and time sits at 140. Moving a field
  // here means moving it in the shaders too.
  put(0, s.view_and_lens, 64);
  put(64, s.undo, 64);
  put(128, s.eye, 12);
  put(140, &s.time, 4);
  put(144, s.sky, 12);
  put(156, &s.daylight, 4);
  // The direction is brought to length 1, so (0, 3, 4) becomes (0, 0.6, 0.8). A direction of
  // nearly no length cannot be divided out, and the light then comes from straight above.
  float sun[3] = {0, 1, 0};
  float length = std::sqrt(s.sun_way[0] * s.sun_way[0] + s.sun_way[1] * s.sun_way[1] + s.sun_way[2] * s.sun_way[2]);
  if (length >= 1e-8f)
    for (int i = 0; i < 3; i++) sun[i] = s.sun_way[i] / length;
  put(160, sun, 12);
  put(172, &s.fog_near, 4);
  put(176, s.lantern, 12);
  put(188, &s.fog_far, 4);
  put(192, &s.lantern_strength, 4);
  put(196, &s.shadow_count, 4);
  put(200, &clear_pass, 4);
  put(204, &s.mark_count, 4);
  // The shadows have the 384 bytes from 208 to 592 and the marks the 1024 bytes from 592 to 1616.
  // If either array in FRAME_SCENE grows past that, it runs into the next field.
  put(208, s.shadows, sizeof s.shadows);
  put(592, s.marks, sizeof s.marks);
  put(1616, s.board_area, 16);
  put(1632, &s.board_top, 4);
  put(1636, s.fade_target, 12);
  uint32_t offset = (uint32_t)at;
  vk.f.vkCmdBindDescriptorSets(slot.draw, VK_PIPELINE_BIND_POINT_GRAPHICS, vk.pipeline_layout, 0, 1,
                               &slot.frame_set, 1, &offset);
}

// The test each call makes on an id from outside: -1, ids past the end and freed rows all fail it.
bool picture_in_use(PICTURE_ID id) { return id >= 0 && id < (int)vk.pictures.size() && vk.pictures[id].in_use; }
bool mesh_in_use(MESH_ID id) { return id >= 0 && id < (int)vk.meshes.size() && vk.meshes[id].in_use; }

// Falls back to the blank picture when the material's id is unset or freed, or its picture has no
// set, so set 2 holds something valid for world draws.
VkDescriptorSet material_set() {
  if (picture_in_use(vk.material) && vk.pictures[vk.material].set) return vk.pictures[vk.material].set;
  return vk.blank_picture.set;
}

// Set numbers in the shared pipeline layout: 0 frame constants, 1 texture layers, 2 a picture, 3
// the finish constants. Since each pipeline uses that one layout, changing the pipeline leaves the
// bound sets in place.
void bind_set(uint32_t index, VkDescriptorSet set) {
  vk.f.vkCmdBindDescriptorSets(current().draw, VK_PIPELINE_BIND_POINT_GRAPHICS, vk.pipeline_layout, index, 1, &set,
                               0, nullptr);
}

void bind_pipeline(PIPELINE_KIND kind) {
  vk.f.vkCmdBindPipeline(current().draw, VK_PIPELINE_BIND_POINT_GRAPHICS, vk.pipelines[kind]);
}

// The resting state between draw calls. vk_draw_mesh binds no pipeline of its own, so each
// function that binds another one for its own draws ends by calling this.
void bind_world_state() {
  bind_pipeline(P_WORLD);
  bind_set(2, material_set());
}

// ---- Render passes and pipelines ----

VkRenderPass make_pass(bool world) {
  // Attachment 0 is colour and 1 is depth; with four samples a third receives the resolved
  // picture. The world and window passes differ in the final layout alone, ready for sampling or
  // for presenting, and that difference does not hurt compatibility between pipelines and passes.
  bool multi = vk.samples == VK_SAMPLE_COUNT_4_BIT;
  VkImageLayout final_layout = world ? VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL : VK_IMAGE_LAYOUT_PRESENT_SRC_KHR;
  VkAttachmentDescription a[3] = {};
  a[0].format = vk.colour_format;
  a[0].samples = vk.samples;
  a[0].loadOp = VK_ATTACHMENT_LOAD_OP_CLEAR;
  // With four samples only the resolved picture is kept, so the multisampled colour may be thrown
  // away at the end of the pass. With one sample this attachment is the result and must be stored.
  a[0].storeOp = multi ? VK_ATTACHMENT_STORE_OP_DONT_CARE : VK_ATTACHMENT_STORE_OP_STORE;
  a[0].stencilLoadOp = VK_ATTACHMENT_LOAD_OP_DONT_CARE;
  a[0].stencilStoreOp = VK_ATTACHMENT_STORE_OP_DONT_CARE;
  a[0].initialLayout = VK_IMAGE_LAYOUT_UNDEFINED;
  a[0].finalLayout = multi ? VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL : final_layout;
  a[1] = a[0];
  a[1].format = vk.depth_format;
  a[1].storeOp = VK_ATTACHMENT_STORE_OP_DONT_CARE;
  a[1].finalLayout = VK_IMAGE_LAYOUT_DEPTH_STENCIL_ATTACHMENT_OPTIMAL;
  a[2] = a[0];
  a[2].samples = VK_SAMPLE_COUNT_1_BIT;
  a[2].loadOp = VK_ATTACHMENT_LOAD_OP_DONT_CARE;
  a[2].storeOp = VK_ATTACHMENT_STORE_OP_STORE;
  a[2].finalLayout = final_layout;
  VkAttachmentReference colour{0, VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL};
  VkAttachmentReference depth{1, VK_IMAGE_LAYOUT_DEPTH_STENCIL_ATTACHMENT_OPTIMAL};
  VkAttachmentReference resolve{2, VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL};
  VkSubpassDescription sub{};
  sub.pipelineBindPoint = VK_PIPELINE_BIND_POINT_GRAPHICS;
  sub.colorAttachmentCount = 1;
  sub.pColorAttachments = &colour;
  sub.pDepthStencilAttachment = &depth;
  if (multi) sub.pResolveAttachments = &resolve;
  VkSubpassDependency d[2] = {};
  const VkPipelineStageFlags stages = VK_PIPELINE_STAGE_EARLY_FRAGMENT_TESTS_BIT |
                                      VK_PIPELINE_STAGE_LATE_FRAGMENT_TESTS_BIT |
                                      VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT;
  d[0].srcSubpass = VK_SUBPASS_EXTERNAL;
  d[0].dstSubpass = 0;
  d[0].srcStageMask = stages;
  d[0].dstStageMask = stages;
  d[0].srcAccessMask = VK_ACCESS_DEPTH_STENCIL_ATTACHMENT_WRITE_BIT;
  d[0].dstAccessMask = VK_ACCESS_COLOR_ATTACHMENT_WRITE_BIT | VK_ACCESS_DEPTH_STENCIL_ATTACHMENT_READ_BIT |
                       VK_ACCESS_DEPTH_STENCIL_ATTACHMENT_WRITE_BIT;
  // Both passes carry the same dependencies: pipelines made against the
  // window pass are used in the world picture pass too, and passes whose
  // dependencies differ are not compatible. The previous frame's post pass
  // may still read the world picture; the world picture is read after.
  d[0].srcStageMask |= VK_PIPELINE_STAGE_FRAGMENT_SHADER_BIT;
  d[0].srcAccessMask |= VK_ACCESS_COLOR_ATTACHMENT_WRITE_BIT;
  d[1].srcSubpass = 0;
  d[1].dstSubpass = VK_SUBPASS_EXTERNAL;
  // Makes the finished colour visible to fragment shaders after the pass, which the post pass
  // relies on when it samples the world picture.
  d[1].srcStageMask = VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT;
  d[1].dstStageMask = VK_PIPELINE_STAGE_FRAGMENT_SHADER_BIT;
  d[1].srcAccessMask = VK_ACCESS_COLOR_ATTACHMENT_WRITE_BIT;
  d[1].dstAccessMask = VK_ACCESS_SHADER_READ_BIT;
  VkRenderPassCreateInfo info{};
  info.sType = VK_STRUCTURE_TYPE_RENDER_PASS_CREATE_INFO;
  info.attachmentCount = multi ? 3 : 2;
  info.pAttachments = a;
  info.subpassCount = 1;
  info.pSubpasses = &sub;
  info.dependencyCount = 2;
  info.pDependencies = d;
  VkRenderPass pass = VK_NULL_HANDLE;
  VkResult r = vk.f.vkCreateRenderPass(vk.device, &info, nullptr, &pass);
  if (r != VK_SUCCESS) {
    report("a render pass could not be made", r);
    return VK_NULL_HANDLE;
  }
  return pass;
}

// Loads a carried module by name. SPIR-V is a stream of 32-bit words, so a size that is not a
// multiple of 4 is refused, and the bytes are copied into words because the source array need not
// be aligned for them.
VkShaderModule make_module(const char* name) {
  size_t size = 0;
  const unsigned char* code = spirv_module(name, &size);
  if (!code || size % 4) return VK_NULL_HANDLE;
  std::vector<uint32_t> words(size / 4);
  std::memcpy(words.data(), code, size);
  VkShaderModuleCreateInfo info{};
  info.sType = VK_STRUCTURE_TYPE_SHADER_MODULE_CREATE_INFO;
  info.codeSize = size;
  info.pCode = words.data();
  VkShaderModule module = VK_NULL_HANDLE;
  if (vk.f.vkCreateShaderModule(vk.device, &info, nullptr, &module) != VK_SUCCESS) return VK_NULL_HANDLE;
  return module;
}

// Which vertex layout a pipeline reads. V_NONE is for passes whose three corners come from the
// vertex shader alone, drawn without a vertex buffer.
enum VERTEX_KIND { V_NONE, V_WORLD, V_SPRITE, V_FLAT, V_LETTER };

// One row of the pipeline table: what differs between the pipelines. Everything else is fixed in
// make_pipeline.
struct PIPELINE_PLAN {
  PIPELINE_KIND kind;
  int vertex_module, pixel_module;  // indexes of the modules
  VERTEX_KIND vertices;
  bool depth_test, depth_write;
  int blend;  // 0 off, 1 alpha, 2 additive
  bool coverage;
};

// Builds one graphics pipeline from a plan. A missing shader module gives null without a message,
// and the caller decides whether it can do without that pipeline.
VkPipeline make_pipeline(const PIPELINE_PLAN& plan, VkShaderModule* modules, const char* const* names,
                         VkRenderPass pass) {
  VkPipelineShaderStageCreateInfo stages[2] = {};
  stages[0].sType = stages[1].sType = VK_STRUCTURE_TYPE_PIPELINE_SHADER_STAGE_CREATE_INFO;
  stages[0].stage = VK_SHADER_STAGE_VERTEX_BIT;
  stages[0].module = modules[plan.vertex_module];
  stages[0].pName = names[plan.vertex_module];
  stages[1].stage = VK_SHADER_STAGE_FRAGMENT_BIT;
  stages[1].module = modules[plan.pixel_module];
  stages[1].pName = names[plan.pixel_module];
  if (!stages[0].module || !stages[1].module) return VK_NULL_HANDLE;

  VkVertexInputBindingDescription binding{0, 0, VK_VERTEX_INPUT_RATE_VERTEX};
  VkVertexInputAttributeDescription attributes[6] = {};
  uint32_t attribute_count = 0;
  // Locations are numbered in the order of the calls, so that order must match the shader's
  // inputs. components picks a format of that many floats.
  auto attribute = [&](uint32_t components, uint32_t offset) {
    static const VkFormat formats[5] = {VK_FORMAT_UNDEFINED, VK_FORMAT_R32_SFLOAT, VK_FORMAT_R32G32_SFLOAT,
                                        VK_FORMAT_R32G32B32_SFLOAT, VK_FORMAT_R32G32B32A32_SFLOAT};
    attributes[attribute_count] = {attribute_count, 0, formats[components], offset};
    attribute_count++;
  };
  // Strides and offsets are written out by hand and must equal the vertex structs, since the draw
  // calls copy count * sizeof bytes. Check by adding up: world vertices have 3+2+1+1+1+3 = 11
  // floats, which is 44 bytes; sprites have 13, flat vertices 9 and letters 12.
  if (plan.vertices == V_WORLD) {
    binding.stride = 44;
    attribute(3, 0), attribute(2, 12), attribute(1, 20), attribute(1, 24), attribute(1, 28), attribute(3, 32);
  } else if (plan.vertices == V_SPRITE) {
    binding.stride = 52;
    // One record for each sprite, not for each corner: the draw asks for 6 vertices per instance
    // and the vertex shader places the corners.
    binding.inputRate = VK_VERTEX_INPUT_RATE_INSTANCE;
    attribute(3, 0), attribute(2, 12), attribute(4, 20), attribute(1, 36), attribute(3, 40);
  } else if (plan.vertices == V_FLAT) {
    binding.stride = 36;
    attribute(3, 0), attribute(2, 12), attribute(1, 20), attribute(3, 24);
  } else if (plan.vertices == V_LETTER) {
    binding.stride = 48;
    binding.inputRate = VK_VERTEX_INPUT_RATE_INSTANCE;
    attribute(4, 0), attribute(4, 16), attribute(1, 32), attribute(3, 36);
  }
  VkPipelineVertexInputStateCreateInfo input{};
  input.sType = VK_STRUCTURE_TYPE_PIPELINE_VERTEX_INPUT_STATE_CREATE_INFO;
  if (plan.vertices != V_NONE) {
    input.vertexBindingDescriptionCount = 1;
    input.pVertexBindingDescriptions = &binding;
    input.vertexAttributeDescriptionCount = attribute_count;
    input.pVertexAttributeDescriptions = attributes;
  }
  VkPipelineInputAssemblyStateCreateInfo assembly{};
  assembly.sType = VK_STRUCTURE_TYPE_PIPELINE_INPUT_ASSEMBLY_STATE_CREATE_INFO;
  assembly.topology = VK_PRIMITIVE_TOPOLOGY_TRIANGLE_LIST;
  VkPipelineViewportStateCreateInfo viewport{};
  viewport.sType = VK_STRUCTURE_TYPE_PIPELINE_VIEWPORT_STATE_CREATE_INFO;
  viewport.viewportCount = 1;
  viewport.scissorCount = 1;
  VkPipelineRasterizationStateCreateInfo raster{};
  raster.sType = VK_STRUCTURE_TYPE_PIPELINE_RASTERIZATION_STATE_CREATE_INFO;
  raster.polygonMode = VK_POLYGON_MODE_FILL;
  raster.cullMode = VK_CULL_MODE_NONE;
  raster.frontFace = VK_FRONT_FACE_COUNTER_CLOCKWISE;
  raster.lineWidth = 1;
  VkPipelineMultisampleStateCreateInfo multisample{};
  multisample.sType = VK_STRUCTURE_TYPE_PIPELINE_MULTISAMPLE_STATE_CREATE_INFO;
  multisample.rasterizationSamples = vk.samples;
  // Turns a pixel's alpha into covered samples, which gives soft cut-out edges with depth writes
  // and no sorting. It needs several samples, so with one it stays off.
  multisample.alphaToCoverageEnable = plan.coverage && vk.samples == VK_SAMPLE_COUNT_4_BIT;
  VkPipelineDepthStencilStateCreateInfo depth{};
  depth.sType = VK_STRUCTURE_TYPE_PIPELINE_DEPTH_STENCIL_STATE_CREATE_INFO;
  depth.depthTestEnable = plan.depth_test;
  depth.depthWriteEnable = plan.depth_write;
  // The depth buffer is cleared to 1, so nearer means smaller; equal depth passes, and a surface
  // drawn again at the same place still shows.
  depth.depthCompareOp = VK_COMPARE_OP_LESS_OR_EQUAL;
  VkPipelineColorBlendAttachmentState blend{};
  blend.colorWriteMask = VK_COLOR_COMPONENT_R_BIT | VK_COLOR_COMPONENT_G_BIT | VK_COLOR_COMPONENT_B_BIT |
                         VK_COLOR_COMPONENT_A_BIT;
  blend.colorBlendOp = blend.alphaBlendOp = VK_BLEND_OP_ADD;
  if (plan.blend) {
    blend.blendEnable = VK_TRUE;
    // Both blends scale the source colour by its alpha. Ordinary blending then fades what lies
    // behind; additive blending keeps it in full and leaves the target's alpha untouched. Example:
    // 0.4 at alpha 0.5 over 0.6 gives 0.2 + 0.3 = 0.5 ordinarily and 0.2 + 0.6 = 0.8 additively.
    blend.srcColorBlendFactor = VK_BLEND_FACTOR_SRC_ALPHA;
    if (plan.blend == 1) {
      blend.dstColorBlendFactor = VK_BLEND_FACTOR_ONE_MINUS_SRC_ALPHA;
      blend.srcAlphaBlendFactor = VK_BLEND_FACTOR_ONE;
      blend.dstAlphaBlendFactor = VK_BLEND_FACTOR_ONE_MINUS_SRC_ALPHA;
    } else {
      blend.dstColorBlendFactor = VK_BLEND_FACTOR_ONE;
      blend.srcAlphaBlendFactor = VK_BLEND_FACTOR_ZERO;
      blend.dstAlphaBlendFactor = VK_BLEND_FACTOR_ONE;
    }
  }
  VkPipelineColorBlendStateCreateInfo blending{};
  blending.sType = VK_STRUCTURE_TYPE_PIPELINE_COLOR_BLEND_STATE_CREATE_INFO;
  blending.attachmentCount = 1;
  blending.pAttachments = &blend;
  // Viewport and scissor are set by begin_pass, so the pipelines survive a resize and serve the
  // world picture and the window, whose sizes differ.
  VkDynamicState dynamic_states[2] = {VK_DYNAMIC_STATE_VIEWPORT, VK_DYNAMIC_STATE_SCISSOR};
  VkPipelineDynamicStateCreateInfo dynamic{};
  dynamic.sType = VK_STRUCTURE_TYPE_PIPELINE_DYNAMIC_STATE_CREATE_INFO;
  dynamic.dynamicStateCount = 2;
  dynamic.pDynamicStates = dynamic_states;
  VkGraphicsPipelineCreateInfo info{};
  info.sType = VK_STRUCTURE_TYPE_GRAPHICS_PIPELINE_CREATE_INFO;
  info.stageCount = 2;
  info.pStages = stages;
  info.pVertexInputState = &input;
  info.pInputAssemblyState = &assembly;
  info.pViewportState = &viewport;
  info.pRasterizationState = &raster;
  info.pMultisampleState = &multisample;
  info.pDepthStencilState = &depth;
  info.pColorBlendState = &blending;
  info.pDynamicState = &dynamic;
  info.layout = vk.pipeline_layout;
  info.renderPass = pass;
  VkPipeline pipeline = VK_NULL_HANDLE;
  VkResult r = vk.f.vkCreateGraphicsPipelines(vk.device, VK_NULL_HANDLE, 1, &info, nullptr, &pipeline);
  if (r != VK_SUCCESS) {
    report("a pipeline could not be made", r);
    return VK_NULL_HANDLE;
  }
  return pipeline;
}

void make_pipelines() {
  // The plans refer to these names by position, so new names belong at the end. Each name is also
  // the entry point inside its module.
  static const char* const names[11] = {"sky_vertex",    "sky_pixel",     "world_vertex", "world_pixel",
                                        "figure_vertex", "picture_pixel", "flat_vertex",  "flat_pixel",
                                        "finish_vertex", "finish_pixel",  "flat_letter_vertex"};
  VkShaderModule modules[11] = {};
  for (int i = 0; i < 11; i++) modules[i] = make_module(names[i]);
  // Columns: kind, vertex module, pixel module, vertex layout, depth test, depth write, blend,
  // coverage. Blended world and figure draws test depth without writing it, so they are hidden by
  // solid things but do not hide what is drawn after them.
  static const PIPELINE_PLAN plans[9] = {
      {P_SKY, 0, 1, V_NONE, false, false, 0, false},
      {P_WORLD, 2, 3, V_WORLD, true, true, 0, false},
      {P_WORLD_CLEAR, 2, 3, V_WORLD, true, false, 1, false},
      {P_FIGURE, 4, 5, V_SPRITE, true, true, 0, true},
      {P_FIGURE_BLENDED, 4, 5, V_SPRITE, true, false, 1, false},
      {P_FLAT, 6, 7, V_FLAT, false, false, 1, false},
      {P_LETTERS, 10, 7, V_LETTER, false, false, 1, false},
      {P_FLAT_ADDITIVE, 6, 7, V_FLAT, false, false, 2, false},
      {P_LETTERS_ADDITIVE, 10, 7, V_LETTER, false, false, 2, false},
  };
  for (const PIPELINE_PLAN& plan : plans) vk.pipelines[plan.kind] = make_pipeline(plan, modules, names, vk.window_pass);
  // The finish pipeline is made only if its shaders and the world pass exist. Without it
  // vk_begin_frame never starts a post pass and draws straight to the window.
  if (modules[8] && modules[9] && vk.world_pass) {
    PIPELINE_PLAN finish{P_FINISH, 8, 9, V_NONE, false, false, 0, false};
    vk.pipelines[P_FINISH] = make_pipeline(finish, modules, names, vk.window_pass);
  }
  // Modules are needed only while pipelines are being made, so they can go as soon as the last one
  // is built.
  for (VkShaderModule m : modules)
    if (m) vk.f.vkDestroyShaderModule(vk.device, m, nullptr);
}

// ---- Start ----

bool fail(const char* sentence, int code) {
  report(sentence, code);
  return false;
}

// Binding 0 is the resource. When a sampler is given, binding 1 holds it as an immutable part of
// the layout, which is why no set here ever writes a sampler and why the samplers must live as
// long as the layouts.
bool layout_with(VkDescriptorType type, VkShaderStageFlags stages, const VkSampler* sampler,
                 VkDescriptorSetLayout* out) {
  VkDescriptorSetLayoutBinding b[2] = {};
  b[0] = {0, type, 1, stages, nullptr};
  b[1] = {1, VK_DESCRIPTOR_TYPE_SAMPLER, 1, stages, sampler};
  VkDescriptorSetLayoutCreateInfo info{};
  info.sType = VK_STRUCTURE_TYPE_DESCRIPTOR_SET_LAYOUT_CREATE_INFO;
  info.bindingCount = sampler ? 2 : 1;
  info.pBindings = b;
  return vk.f.vkCreateDescriptorSetLayout(vk.device, &info, nullptr, out) == VK_SUCCESS;
}

VkSampler make_sampler(VkFilter magnify, VkSamplerAddressMode address) {
  VkSamplerCreateInfo info{};
  info.sType = VK_STRUCTURE_TYPE_SAMPLER_CREATE_INFO;
  info.magFilter = magnify;
  info.minFilter = VK_FILTER_LINEAR;
  info.mipmapMode = VK_SAMPLER_MIPMAP_MODE_LINEAR;
  info.addressModeU = info.addressModeV = info.addressModeW = address;
  // High enough never to cut off a level; the image's own level count is the real limit.
  info.maxLod = 1000;
  VkSampler s = VK_NULL_HANDLE;
  vk.f.vkCreateSampler(vk.device, &info, nullptr, &s);
  return s;
}

// Makes the command buffers, fence, semaphore and stream buffer of one slot. It stops at the first
// failure and leaves what it has made in the slot, where vk_stop finds it.
bool make_slot(FRAME_SLOT& slot) {
  VkCommandPoolCreateInfo pool{};
  pool.sType = VK_STRUCTURE_TYPE_COMMAND_POOL_CREATE_INFO;
  // The buffers are short-lived and are recycled by resetting the whole pool, not one by one.
  pool.flags = VK_COMMAND_POOL_CREATE_TRANSIENT_BIT;
  pool.queueFamilyIndex = vk.family;
  if (vk.f.vkCreateCommandPool(vk.device, &pool, nullptr, &slot.pool) != VK_SUCCESS) return false;
  VkCommandBufferAllocateInfo buffers{};
  buffers.sType = VK_STRUCTURE_TYPE_COMMAND_BUFFER_ALLOCATE_INFO;
  buffers.commandPool = slot.pool;
  buffers.level = VK_COMMAND_BUFFER_LEVEL_PRIMARY;
  buffers.commandBufferCount = 2;
  VkCommandBuffer made[2] = {};
  if (vk.f.vkAllocateCommandBuffers(vk.device, &buffers, made) != VK_SUCCESS) return false;
  slot.upload = made[0];
  slot.draw = made[1];
  VkFenceCreateInfo fence{};
  fence.sType = VK_STRUCTURE_TYPE_FENCE_CREATE_INFO;
  // Created signalled, because begin_recording_slot waits on the fence before the slot has ever
  // been submitted. Unsignalled, the very first wait would never end.
  fence.flags = VK_FENCE_CREATE_SIGNALED_BIT;
  if (vk.f.vkCreateFence(vk.device, &fence, nullptr, &slot.fence) != VK_SUCCESS) return false;
  VkSemaphoreCreateInfo semaphore{};
  semaphore.sType = VK_STRUCTURE_TYPE_SEMAPHORE_CREATE_INFO;
  if (vk.f.vkCreateSemaphore(vk.device, &semaphore, nullptr, &slot.image_ready) != VK_SUCCESS) return false;
  slot.stream = make_buffer(STREAM_BYTES,
                            VK_BUFFER_USAGE_VERTEX_BUFFER_BIT | VK_BUFFER_USAGE_STORAGE_BUFFER_BIT |
                                VK_BUFFER_USAGE_UNIFORM_BUFFER_BIT | VK_BUFFER_USAGE_TRANSFER_SRC_BIT,
                            true);
  return slot.stream.buffer != VK_NULL_HANDLE;
}

void begin_recording_slot();

bool make_blank_pictures() {
  const uint8_t clear_pixel[4] = {0, 0, 0, 0};
  VkImageUsageFlags use = VK_IMAGE_USAGE_TRANSFER_DST_BIT | VK_IMAGE_USAGE_SAMPLED_BIT;
  VK_IMAGE a = make_image(1, 1, 1, 1, VK_FORMAT_R8G8B8A8_UNORM, use, VK_SAMPLE_COUNT_1_BIT,
                          VK_IMAGE_ASPECT_COLOR_BIT, true);
  vk.blank_array.image = a;
  vk.blank_array.size = vk.blank_array.layers = vk.blank_array.levels = 1;
  if (a.view) {
    fill_new_image(a.image, clear_pixel, 4, 1, 1);
    vk.blank_array.set = make_picture_set(vk.layer_layout, a.view);
  }
  VK_IMAGE p = make_image(1, 1, 1, 1, VK_FORMAT_R8G8B8A8_UNORM, use, VK_SAMPLE_COUNT_1_BIT,
                          VK_IMAGE_ASPECT_COLOR_BIT, false);
  vk.blank_picture.image = p.image;
  vk.blank_picture.memory = p.memory;
  vk.blank_picture.view = p.view;
  if (p.view) {
    fill_new_image(p.image, clear_pixel, 4, 1, 1);
    vk.blank_picture.set = make_picture_set(vk.picture_layout, p.view);
  }
  return vk.blank_array.set && vk.blank_picture.set;
}

// Brings everything up in order of need: instance, surface, card, device, passes, layouts,
// pipelines, slots, blanks. It returns false at the first thing it cannot do without and does not
// clean up itself, except for an instance with missing functions; vk_stop copes with a state that
// is filled only in part.
bool vk_start(sdl3::SDL_Window* window) {
  vk.window = window;
  if (!window) return fail("no window was given (set_window)", -3);
  vk.get_proc = reinterpret_cast<PFN_vkGetInstanceProcAddr>(sdl3::SDL_Vulkan_GetVkGetInstanceProcAddr());
  auto create_instance =
      vk.get_proc ? reinterpret_cast<PFN_vkCreateInstance>(vk.get_proc(VK_NULL_HANDLE, "vkCreateInstance")) : nullptr;
  if (!create_instance) return fail("this computer has no Vulkan", -3);
  uint32_t version = VK_API_VERSION_1_0;
  auto enumerate_version = reinterpret_cast<PFN_vkEnumerateInstanceVersion>(
      vk.get_proc(VK_NULL_HANDLE, "vkEnumerateInstanceVersion"));
  // A 1.0 loader does not have this function at all, so its absence leaves the version at 1.0 and
  // the check below turns it away.
  if (enumerate_version && enumerate_version(&version) != VK_SUCCESS) version = VK_API_VERSION_1_0;
  if (version < VK_API_VERSION_1_2) return fail("this Vulkan is older than 1.2", -9);
  uint32_t extension_count = 0;
  const char* const* extensions = sdl3::SDL_Vulkan_GetInstanceExtensions(&extension_count);
  if (!extensions || extension_count == 0) return fail("SDL names no extensions for the window", -7);

  VkApplicationInfo app{};

  app.sType = VK_STRUCTURE_TYPE_APPLICATION_INFO;
  app.pApplicationName = "Yorvane";
  app.pEngineName = "yorvane3d";
  app.apiVersion = VK_API_VERSION_1_2;
  VkInstanceCreateInfo instance_info{};
  instance_info.sType = VK_STRUCTURE_TYPE_INSTANCE_CREATE_INFO;
  instance_info.pApplicationInfo = &app;
  instance_info.enabledExtensionCount = extension_count;
  instance_info.ppEnabledExtensionNames = extensions;
  VkResult r = create_instance(&instance_info, nullptr, &vk.instance);
  if (r != VK_SUCCESS) {
    vk.instance = VK_NULL_HANDLE;
    return fail("the instance could not be made", r);
  }
  bool complete = true;
#define Y3D_VK_LOAD(name)                                                                   \
  vk.f.name = reinterpret_cast<PFN_##name>(vk.get_proc(vk.instance, #name));                \
  if (!vk.f.name) complete = false;
  Y3D_VK_FUNCTIONS(Y3D_VK_LOAD)
#undef Y3D_VK_LOAD
  if (!complete) {
    // Asked for separately, since the incomplete table may be lacking this very function. The
    // instance is cleared afterwards so that vk_stop does not destroy it again.
    auto destroy = reinterpret_cast<PFN_vkDestroyInstance>(vk.get_proc(vk.instance, "vkDestroyInstance"));
    if (destroy) destroy(vk.instance, nullptr);
    vk.instance = VK_NULL_HANDLE;
    return fail("this Vulkan lacks a function the game needs", -3);
  }
  uint64_t surface = 0;
  if (!sdl3::SDL_Vulkan_CreateSurface(window, vk.instance, nullptr, &surface))
    return fail("the window's surface could not be made", -3);
  vk.surface = (VkSurfaceKHR)surface;

  uint32_t card_count = 0;
  vk.f.vkEnumeratePhysicalDevices(vk.instance, &card_count, nullptr);
  std::vector<VkPhysicalDevice> cards(card_count);
  if (card_count) vk.f.vkEnumeratePhysicalDevices(vk.instance, &card_count, cards.data());
  // The second call may report fewer cards than the first, so the list is cut to what was really
  // filled in. The surface formats below are treated the same way.
  cards.resize(card_count);
  for (VkPhysicalDevice card : cards) {
    VkPhysicalDeviceProperties p;
    vk.f.vkGetPhysicalDeviceProperties(card, &p);
    if (p.apiVersion < VK_API_VERSION_1_2 || p.vendorID == 0x1010) continue;
    uint32_t family_count = 0;
    vk.f.vkGetPhysicalDeviceQueueFamilyProperties(card, &family_count, nullptr);
    std::vector<VkQueueFamilyProperties> families(family_count);
    vk.f.vkGetPhysicalDeviceQueueFamilyProperties(card, &family_count, families.data());
    for (uint32_t i = 0; i < family_count; i++) {
      VkBool32 presents = VK_FALSE;
      // A single queue does graphics, transfers, compute and presenting, so a family must do
      // graphics and be able to present to this window.
      if (!(families[i].queueFlags & VK_QUEUE_GRAPHICS_BIT)) continue;
      if (vk.f.vkGetPhysicalDeviceSurfaceSupportKHR(card, i, vk.surface, &presents) != VK_SUCCESS || !presents)
        continue;
      vk.card = card;
      vk.family = i;
      // A family without valid timestamp bits gives a period of 0, which vk_time_passes reads as
      // no timing.
      vk.timestamp_period = families[i].timestampValidBits ? p.limits.timestampPeriod : 0;
      break;
    }
    if (vk.card) {
      vk.uniform_alignment = std::max<VkDeviceSize>(p.limits.minUniformBufferOffsetAlignment, 1);
      // Colour and depth attachments of one pass must have the same sample count, so only counts
      // offered for both are considered.
      VkSampleCountFlags both = p.limits.framebufferColorSampleCounts & p.limits.framebufferDepthSampleCounts;
      vk.samples = (both & VK_SAMPLE_COUNT_4_BIT) ? VK_SAMPLE_COUNT_4_BIT : VK_SAMPLE_COUNT_1_BIT;
      break;
    }
  }
  if (!vk.card) return fail("no graphics card here runs Vulkan 1.2 on this window", -9);
  vk.f.vkGetPhysicalDeviceMemoryProperties(vk.card, &vk.memory_types);

  VkPhysicalDeviceFeatures offered{};
  vk.f.vkGetPhysicalDeviceFeatures(vk.card, &offered);
  // Features must be asked for when the device is made. Just the two texture compressions are,
  // each only if offered, so asking cannot make the device fail; picture_format checks the same
  // two flags.
  VkPhysicalDeviceFeatures wanted{};
  wanted.textureCompressionBC = offered.textureCompressionBC;
  wanted.textureCompressionASTC_LDR = offered.textureCompressionASTC_LDR;
  vk.bc = offered.textureCompressionBC;
  vk.astc = offered.textureCompressionASTC_LDR;
  float priority = 1.0f;
  VkDeviceQueueCreateInfo queue{};
  queue.sType = VK_STRUCTURE_TYPE_DEVICE_QUEUE_CREATE_INFO;
  queue.queueFamilyIndex = vk.family;
  queue.queueCount = 1;
  queue.pQueuePriorities = &priority;
  const char* swapchain_extension = "VK_KHR_swapchain";
  VkDeviceCreateInfo device_info{};
  device_info.sType = VK_STRUCTURE_TYPE_DEVICE_CREATE_INFO;
  device_info.queueCreateInfoCount = 1;
  device_info.pQueueCreateInfos = &queue;
  device_info.enabledExtensionCount = 1;
  device_info.ppEnabledExtensionNames = &swapchain_extension;
  device_info.pEnabledFeatures = &wanted;
  r = vk.f.vkCreateDevice(vk.card, &device_info, nullptr, &vk.device);
  if (r != VK_SUCCESS) {
    vk.device = VK_NULL_HANDLE;
    return fail("the device could not be made", r);
  }
  vk.f.vkGetDeviceQueue(vk.device, vk.family, 0, &vk.queue);

  uint32_t format_count = 0;
  vk.f.vkGetPhysicalDeviceSurfaceFormatsKHR(vk.card, vk.surface, &format_count, nullptr);
  std::vector<VkSurfaceFormatKHR> formats(format_count);
  if (format_count) vk.f.vkGetPhysicalDeviceSurfaceFormatsKHR(vk.card, vk.surface, &format_count, formats.data());
  formats.resize(format_count);
  if (formats.empty()) return fail("the window offers no picture format", -11);
  // The window's first format is the fallback; a plain 8-bit RGBA or BGRA one without sRGB
  // conversion is preferred wherever it stands in the list.
  vk.colour_format = formats[0].format;
  for (const VkSurfaceFormatKHR& f : formats)
    if (f.format == VK_FORMAT_B8G8R8A8_UNORM || f.format == VK_FORMAT_R8G8B8A8_UNORM) {
      vk.colour_format = f.format;
      break;
    }
  static const VkFormat depths[4] = {VK_FORMAT_D32_SFLOAT, VK_FORMAT_X8_D24_UNORM_PACK32,
                                     VK_FORMAT_D24_UNORM_S8_UINT, VK_FORMAT_D16_UNORM};
  // Takes the first depth format in the table that this card can use as an attachment.
  bool found = false;
  for (VkFormat d : depths) {
    VkFormatProperties fp;
    vk.f.vkGetPhysicalDeviceFormatProperties(vk.card, d, &fp);
    if (fp.optimalTilingFeatures & VK_FORMAT_FEATURE_DEPTH_STENCIL_ATTACHMENT_BIT) {
      vk.depth_format = d;
      found = true;
      break;
    }
  }
  if (!found) return fail("no depth format", -11);

  vk.window_pass = make_pass(false);
  if (!vk.window_pass) return false;
  // Not checked on purpose of the flow that follows: a null world pass only means that
  // make_pipelines leaves out the finish pipeline.
  vk.world_pass = make_pass(true);

  // Layers keep hard pixels when seen close and repeat across a surface; pictures are smoothed and
  // held at their edge, so the opposite side does not bleed in.
  vk.layer_sampler = make_sampler(VK_FILTER_NEAREST, VK_SAMPLER_ADDRESS_MODE_REPEAT);
  vk.picture_sampler = make_sampler(VK_FILTER_LINEAR, VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_EDGE);
  if (!vk.layer_sampler || !vk.picture_sampler) return fail("the pipeline layout could not be made", -3);
  if (!layout_with(VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER_DYNAMIC,
                   VK_SHADER_STAGE_VERTEX_BIT | VK_SHADER_STAGE_FRAGMENT_BIT, nullptr, &vk.frame_layout) ||
      !layout_with(VK_DESCRIPTOR_TYPE_SAMPLED_IMAGE, VK_SHADER_STAGE_FRAGMENT_BIT, &vk.layer_sampler,
                   &vk.layer_layout) ||
      !layout_with(VK_DESCRIPTOR_TYPE_SAMPLED_IMAGE, VK_SHADER_STAGE_FRAGMENT_BIT, &vk.picture_sampler,
                   &vk.picture_layout))
    return fail("the pipeline layout could not be made", -3);
  // Set 3 repeats the frame layout for the finish constants, so the one pipeline layout serves
  // every graphics pipeline.
  VkDescriptorSetLayout set_layouts[4] = {vk.frame_layout, vk.layer_layout, vk.picture_layout, vk.frame_layout};
  VkPipelineLayoutCreateInfo layout_info{};
  layout_info.sType = VK_STRUCTURE_TYPE_PIPELINE_LAYOUT_CREATE_INFO;
  layout_info.setLayoutCount = 4;
  layout_info.pSetLayouts = set_layouts;
  r = vk.f.vkCreatePipelineLayout(vk.device, &layout_info, nullptr, &vk.pipeline_layout);
  if (r != VK_SUCCESS) return fail("the pipeline layout could not be made", r);
  // Room for the frame and finish sets of both slots, and for the sets of
  // uniform buffers that grew and wait for their frame to end.
  VkDescriptorPoolSize sizes[3] = {{VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER_DYNAMIC, 64},
                                   {VK_DESCRIPTOR_TYPE_SAMPLED_IMAGE, 4096},
                                   {VK_DESCRIPTOR_TYPE_SAMPLER, 4096}};
  VkDescriptorPoolCreateInfo pool_info{};
  pool_info.sType = VK_STRUCTURE_TYPE_DESCRIPTOR_POOL_CREATE_INFO;
  // Sets are given back one at a time when pictures are freed, which the pool must be told to
  // allow.
  pool_info.flags = VK_DESCRIPTOR_POOL_CREATE_FREE_DESCRIPTOR_SET_BIT;
  pool_info.maxSets = 4100;
  pool_info.poolSizeCount = 3;
  pool_info.pPoolSizes = sizes;
  r = vk.f.vkCreateDescriptorPool(vk.device, &pool_info, nullptr, &vk.pool);
  if (r != VK_SUCCESS) return fail("the descriptor pool could not be made", r);

  // The pipelines up to P_LETTERS are required. The additive ones fall back to ordinary blending
  // and the finish one to no post pass.
  make_pipelines();
  for (int k = P_SKY; k <= P_LETTERS; k++)
    if (!vk.pipelines[k]) return false;

  for (FRAME_SLOT& slot : vk.slots)
    if (!make_slot(slot)) return fail("a frame's parts could not be made", -3);
  for (FRAME_SLOT& slot : vk.slots) {
    slot.uniforms = make_buffer(UNIFORM_BYTES, VK_BUFFER_USAGE_UNIFORM_BUFFER_BIT, true);
    if (!slot.uniforms.buffer) return fail("a frame's settings could not be given memory", -3);
    slot.uniform_bytes = UNIFORM_BYTES;
    if (!make_frame_sets(slot)) return fail("a frame's parts could not be made", -3);
  }
  vk.slot = 0;
  vk.serial = 0;
  vk.completed = 0;
  vk.swapchain_valid = false;
  // Opens the first slot's upload buffer, so the blanks below, and pictures or meshes made before
  // the first frame, can be recorded. They are sent with the first vk_end_frame.
  begin_recording_slot();
  return make_blank_pictures();
}

// ---- Swapchain ----

void drop_swap_parts() {
  for (SWAP_IMAGE& s : vk.swap_images) {
    if (s.framebuffer) vk.f.vkDestroyFramebuffer(vk.device, s.framebuffer, nullptr);
    if (s.view) vk.f.vkDestroyImageView(vk.device, s.view, nullptr);
    if (s.finished) vk.f.vkDestroySemaphore(vk.device, s.finished, nullptr);
  }
  vk.swap_images.clear();
  drop_image(vk.window_colour);
  drop_image(vk.window_depth);
}

// A view of a format that also holds stencil names both parts when it is used as an attachment.
VkImageAspectFlags depth_aspect() {
  return vk.depth_format == VK_FORMAT_D24_UNORM_S8_UINT ? VK_IMAGE_ASPECT_DEPTH_BIT | VK_IMAGE_ASPECT_STENCIL_BIT
                                                         : VK_IMAGE_ASPECT_DEPTH_BIT;
}

// The order of the views must match the attachments in make_pass: colour, depth, then the resolve
// target with four samples. With one sample the caller passes the final picture as colour and a
// null resolve.
VkFramebuffer make_framebuffer(VkRenderPass pass, VkImageView colour, VkImageView depth, VkImageView resolve,
                               VkExtent2D extent) {
  VkImageView views[3] = {colour, depth, resolve};
  VkFramebufferCreateInfo info{};
  info.sType = VK_STRUCTURE_TYPE_FRAMEBUFFER_CREATE_INFO;
  info.renderPass = pass;
  info.attachmentCount = resolve ? 3 : 2;
  info.pAttachments = views;
  info.width = extent.width;
  info.height = extent.height;
  info.layers = 1;
  VkFramebuffer fb = VK_NULL_HANDLE;
  if (vk.f.vkCreateFramebuffer(vk.device, &info, nullptr, &fb) != VK_SUCCESS) return VK_NULL_HANDLE;
  return fb;
}

// Makes the swapchain anew for the present window size, with its attachments, framebuffers and
// semaphores. On failure swapchain_valid stays false, so the next vk_begin_frame tries again and
// the frame in between is not drawn.
bool rebuild_swapchain() {
  // Waits for the GPU because the old framebuffers and attachments are destroyed at once.
  noted(vk.f.vkDeviceWaitIdle(vk.device));
  drop_swap_parts();
  VkSurfaceCapabilitiesKHR caps;
  VkResult r = vk.f.vkGetPhysicalDeviceSurfaceCapabilitiesKHR(vk.card, vk.surface, &caps);
  if (r != VK_SUCCESS) {
    noted(r);
    return false;
  }
  // A current extent of 0xFFFFFFFF means the surface takes its size from the swapchain. The window
  // size asked for is used then, and also when it lies within the surface's limits; otherwise the
  // surface's own size is.
  VkExtent2D extent = caps.currentExtent;
  bool within = (uint32_t)vk.width >= caps.minImageExtent.width && (uint32_t)vk.width <= caps.maxImageExtent.width &&
                (uint32_t)vk.height >= caps.minImageExtent.height &&
                (uint32_t)vk.height <= caps.maxImageExtent.height;
  if (caps.currentExtent.width == 0xFFFFFFFFu || within) extent = {(uint32_t)vk.width, (uint32_t)vk.height};
  // A minimised window can report a size of 0, for which no swapchain may be made.
  if (extent.width == 0 || extent.height == 0) return false;
  // One image more than the minimum, so that a free one is more likely to be waiting. A minimum of
  // 2 gives 3, unless the maximum is 2; a maximum of 0 means there is none.
  uint32_t images = caps.minImageCount + 1;
  if (caps.maxImageCount && images > caps.maxImageCount) images = caps.maxImageCount;
  VkSwapchainCreateInfoKHR info{};
  info.sType = VK_STRUCTURE_TYPE_SWAPCHAIN_CREATE_INFO_KHR;
  info.surface = vk.surface;
  info.minImageCount = images;
  info.imageFormat = vk.colour_format;
  info.imageColorSpace = VK_COLOR_SPACE_SRGB_NONLINEAR_KHR;
  info.imageExtent = extent;
  info.imageArrayLayers = 1;
  info.imageUsage = VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT;
  info.imageSharingMode = VK_SHARING_MODE_EXCLUSIVE;
  info.preTransform = (caps.supportedTransforms & VK_SURFACE_TRANSFORM_IDENTITY_BIT_KHR)
                          ? VK_SURFACE_TRANSFORM_IDENTITY_BIT_KHR
                          : caps.currentTransform;
  info.compositeAlpha = (caps.supportedCompositeAlpha & VK_COMPOSITE_ALPHA_OPAQUE_BIT_KHR)
                            ? VK_COMPOSITE_ALPHA_OPAQUE_BIT_KHR
                            : VK_COMPOSITE_ALPHA_INHERIT_BIT_KHR;
  // Waits for the screen's refresh, and is the one mode that every Vulkan surface must support.
  info.presentMode = VK_PRESENT_MODE_FIFO_KHR;
  info.clipped = VK_TRUE;
  info.oldSwapchain = vk.swapchain;
  VkSwapchainKHR made = VK_NULL_HANDLE;
  r = vk.f.vkCreateSwapchainKHR(vk.device, &info, nullptr, &made);
  // The old chain is handed over as oldSwapchain first and destroyed afterwards, whether or not
  // the new one could be made, because it is retired either way.
  if (vk.swapchain) vk.f.vkDestroySwapchainKHR(vk.device, vk.swapchain, nullptr);
  vk.swapchain = VK_NULL_HANDLE;
  if (r != VK_SUCCESS) {
    report("the swapchain could not be made", r);
    return false;
  }
  vk.swapchain = made;
  bool multi = vk.samples == VK_SAMPLE_COUNT_4_BIT;
  if (multi)
    vk.window_colour = make_image((int)extent.width, (int)extent.height, 1, 1, vk.colour_format,
                                  VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT | VK_IMAGE_USAGE_TRANSIENT_ATTACHMENT_BIT,
                                  vk.samples, VK_IMAGE_ASPECT_COLOR_BIT, false);
  vk.window_depth = make_image((int)extent.width, (int)extent.height, 1, 1, vk.depth_format,
                               VK_IMAGE_USAGE_DEPTH_STENCIL_ATTACHMENT_BIT | VK_IMAGE_USAGE_TRANSIENT_ATTACHMENT_BIT,
                               vk.samples, depth_aspect(), false);
  if (!vk.window_depth.view || (multi && !vk.window_colour.view)) return false;
  uint32_t count = 0;
  vk.f.vkGetSwapchainImagesKHR(vk.device, vk.swapchain, &count, nullptr);
  std::vector<VkImage> images_made(count);
  vk.f.vkGetSwapchainImagesKHR(vk.device, vk.swapchain, &count, images_made.data());
  for (uint32_t i = 0; i < count; i++) {
    SWAP_IMAGE s;
    s.image = images_made[i];
    VkImageViewCreateInfo view{};
    view.sType = VK_STRUCTURE_TYPE_IMAGE_VIEW_CREATE_INFO;
    view.image = s.image;
    view.viewType = VK_IMAGE_VIEW_TYPE_2D;
    view.format = vk.colour_format;
    view.subresourceRange = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1};
    vk.f.vkCreateImageView(vk.device, &view, nullptr, &s.view);
    if (s.view)
      s.framebuffer = multi ? make_framebuffer(vk.window_pass, vk.window_colour.view, vk.window_depth.view, s.view,
                                               extent)
                            : make_framebuffer(vk.window_pass, s.view, vk.window_depth.view, VK_NULL_HANDLE, extent);
    VkSemaphoreCreateInfo semaphore{};
    semaphore.sType = VK_STRUCTURE_TYPE_SEMAPHORE_CREATE_INFO;
    vk.f.vkCreateSemaphore(vk.device, &semaphore, nullptr, &s.finished);
    // Stored before the check, so that drop_swap_parts also finds the parts of an image that was
    // only half made.
    vk.swap_images.push_back(s);
    if (!s.framebuffer || !s.finished) return false;
  }
  vk.extent = extent;
  vk.swapchain_valid = true;
  return true;
}

// ---- World picture target ----

void release_target() {
  WORLD_TARGET& t = vk.target;
  release_image(t.colour);
  release_image(t.depth);
  release_image(t.picture, t.set);
  RELEASE_ENTRY e;
  e.framebuffer = t.framebuffer;
  release_later(e);
  t = WORLD_TARGET();
}

// Keeps the target while the size is unchanged and otherwise builds a new one. It counts as usable
// only with both framebuffer and set, so a partial failure is released and the caller draws
// straight to the window.
bool make_target(int width, int height) {
  if (vk.target.framebuffer && vk.target.set && vk.target.width == width && vk.target.height == height) return true;
  release_target();
  WORLD_TARGET& t = vk.target;
  bool multi = vk.samples == VK_SAMPLE_COUNT_4_BIT;
  if (multi)
    t.colour = make_image(width, height, 1, 1, vk.colour_format,
                          VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT | VK_IMAGE_USAGE_TRANSIENT_ATTACHMENT_BIT, vk.samples,
                          VK_IMAGE_ASPECT_COLOR_BIT, false);
  t.depth = make_image(width, height, 1, 1, vk.depth_format,
                       VK_IMAGE_USAGE_DEPTH_STENCIL_ATTACHMENT_BIT | VK_IMAGE_USAGE_TRANSIENT_ATTACHMENT_BIT,
                       vk.samples, depth_aspect(), false);
  t.picture = make_image(width, height, 1, 1, vk.colour_format,
                         VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT | VK_IMAGE_USAGE_SAMPLED_BIT, VK_SAMPLE_COUNT_1_BIT,
                         VK_IMAGE_ASPECT_COLOR_BIT, false);
  VkExtent2D extent{(uint32_t)width, (uint32_t)height};
  if (t.depth.view && t.picture.view && (!multi || t.colour.view)) {
    t.framebuffer = multi ? make_framebuffer(vk.world_pass, t.colour.view, t.depth.view, t.picture.view, extent)
                          : make_framebuffer(vk.world_pass, t.picture.view, t.depth.view, VK_NULL_HANDLE, extent);
    if (t.framebuffer) t.set = make_picture_set(vk.picture_layout, t.picture.view);
  }
  if (!t.framebuffer || !t.set) {
    report("the picture to draw the world into could not be made", -2);
    release_target();
    return false;
  }
  t.width = width;
  t.height = height;
  return true;
}

// ---- Frames ----

void begin_pass(VkRenderPass pass, VkFramebuffer framebuffer, VkExtent2D extent) {
  VkClearValue clears[3] = {};
  clears[0].color = {{vk.scene.sky[0], vk.scene.sky[1], vk.scene.sky[2], 1.0f}};
  clears[1].depthStencil = {1.0f, 0};
  clears[2].color = clears[0].color;
  VkRenderPassBeginInfo info{};
  info.sType = VK_STRUCTURE_TYPE_RENDER_PASS_BEGIN_INFO;
  info.renderPass = pass;
  info.framebuffer = framebuffer;
  info.renderArea = {{0, 0}, extent};
  info.clearValueCount = vk.samples == VK_SAMPLE_COUNT_4_BIT ? 3 : 2;
  info.pClearValues = clears;
  VkCommandBuffer cb = current().draw;
  vk.f.vkCmdBeginRenderPass(cb, &info, VK_SUBPASS_CONTENTS_INLINE);
  VkViewport viewport{0, 0, (float)extent.width, (float)extent.height, 0, 1};
  VkRect2D scissor{{0, 0}, extent};
  vk.f.vkCmdSetViewport(cb, 0, 1, &viewport);
  vk.f.vkCmdSetScissor(cb, 0, 1, &scissor);
}

// A slot's timestamps, each in a pair: the frame's start and each pass's
// end, then a spare. A tiling rasteriser (lavapipe) draws what was recorded
// before a timestamp and files the timestamp with the work after it, taking
// the time only when that work is drawn; the spare written right after makes
// the first be taken where it stands.
constexpr uint32_t STAMPS = 2 * (PASS_COUNT + 1);

void write_timestamp(uint32_t which) {
  // Place 0 is the frame's start and 1 + pass a pass's end. For the second slot all the places are
  // shifted by STAMPS, so the slots never share a query.
  uint32_t at = (uint32_t)vk.slot * STAMPS + 2 * which;
  vk.f.vkCmdWriteTimestamp(current().draw, VK_PIPELINE_STAGE_BOTTOM_OF_PIPE_BIT, vk.timestamps, at);
  vk.f.vkCmdWriteTimestamp(current().draw, VK_PIPELINE_STAGE_BOTTOM_OF_PIPE_BIT, vk.timestamps, at + 1);
}

// Turns the ticks of a finished frame into milliseconds. It does not wait: if any query of the
// slot was not written, as when a pass was never ended, the results are not ready and the last
// known times stay.
void read_pass_times(FRAME_SLOT& slot) {
  slot.timed = false;
  uint64_t ticks[STAMPS];
  uint32_t first = (uint32_t)(&slot - vk.slots) * STAMPS;
  if (!vk.timestamps || vk.f.vkGetQueryPoolResults(vk.device, vk.timestamps, first, STAMPS, sizeof ticks, ticks,
                                                   sizeof ticks[0], VK_QUERY_RESULT_64_BIT) != VK_SUCCESS)
    return;
  for (int p = 0; p < PASS_COUNT; p++) {
    // The even entries are the real stamps. Pass 0 runs from ticks[0] to ticks[2] and pass 1 from
    // ticks[2] to ticks[4]. With a period of 10 ns a tick, 150,000 ticks are 1.5 ms.
    uint64_t from = ticks[2 * p], to = ticks[2 * p + 2];
    vk.pass_ms[p] = to >= from ? (double)(to - from) * vk.timestamp_period / 1e6 : 0;
  }
  vk.pass_ms_known = true;
}

// Takes effect from the next frame, since vk_begin_frame is where a slot is marked as timed. The
// old times are forgotten on each call, and the query pool is kept for later once it is made.
void vk_time_passes(int on) {
  vk.timing = false;
  vk.pass_ms_known = false;
  if (!on || !vk.device || vk.timestamp_period <= 0) return;
  if (!vk.timestamps) {
    VkQueryPoolCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_QUERY_POOL_CREATE_INFO;
    info.queryType = VK_QUERY_TYPE_TIMESTAMP;
    // STAMPS queries for each of the two slots.
    info.queryCount = 2 * STAMPS;
    if (vk.f.vkCreateQueryPool(vk.device, &info, nullptr, &vk.timestamps) != VK_SUCCESS) {
      vk.timestamps = VK_NULL_HANDLE;
      return;
    }
  }
  vk.timing = true;
}

void vk_end_pass(int pass) {
  FRAME_SLOT& slot = current();
  // slot.timed is asked and not vk.timing, so switching timing on in the middle of a frame writes
  // no stamps into queries that were not reset.
  if (!vk.recording || !slot.timed || pass < 0 || pass >= PASS_COUNT) return;
  write_timestamp(1 + (uint32_t)pass);
}

bool vk_pass_times(double* ms) {
  if (!vk.pass_ms_known) return false;
  std::copy(vk.pass_ms, vk.pass_ms + PASS_COUNT, ms);
  return true;
}

// Makes the current slot free for a new frame: it waits for the slot's last submission, destroys
// what is now unused, resets the pool and opens the upload buffer. The wait must come first, since
// everything after it reuses things the GPU may have been reading. This is also what keeps the CPU
// from running further ahead than two frames.
void begin_recording_slot() {
  FRAME_SLOT& slot = current();
  noted(vk.f.vkWaitForFences(vk.device, 1, &slot.fence, VK_TRUE, UINT64_MAX));
  // The queue's frames finish in order, so a signalled fence also vouches for the frames with
  // smaller serials.
  vk.completed = std::max(vk.completed, slot.serial);
  if (slot.timed) read_pass_times(slot);
  release_completed();
  vk.f.vkResetCommandPool(vk.device, slot.pool, 0);
  vk.serial++;
  slot.serial = vk.serial;
  slot.stream_cursor = 0;
  slot.uniform_cursor = 0;
  VkCommandBufferBeginInfo begin{};
  begin.sType = VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO;
  begin.flags = VK_COMMAND_BUFFER_USAGE_ONE_TIME_SUBMIT_BIT;
  vk.f.vkBeginCommandBuffer(slot.upload, &begin);
  // Copies of this frame may overwrite buffers and pictures that the previous frame still reads.
  // Holding transfers back until its vertex and fragment work is done prevents that; as only reads
  // come before, no access masks are needed.
  vk.f.vkCmdPipelineBarrier(slot.upload,
                            VK_PIPELINE_STAGE_VERTEX_INPUT_BIT | VK_PIPELINE_STAGE_FRAGMENT_SHADER_BIT,
                            VK_PIPELINE_STAGE_TRANSFER_BIT, 0, 0, nullptr, 0, nullptr, 0, nullptr);
  vk.upload_open = true;
  vk.recording = false;
}

// Gets a swapchain image, opens the draw buffer and the first render pass, and draws the sky. When
// it returns early, recording stays false: the frame's draws do nothing, yet vk_end_frame still
// sends the uploads.
void vk_begin_frame(const FRAME_SCENE* scene) {
  if (!vk.device || !vk.upload_open || vk.recording) return;
  vk.scene = *scene;
  vk.post_active = false;
  if (!vk.swapchain_valid && !rebuild_swapchain()) return;
  FRAME_SLOT& slot = current();
  VkResult r = vk.f.vkAcquireNextImageKHR(vk.device, vk.swapchain, UINT64_MAX, slot.image_ready, VK_NULL_HANDLE,
                                          &vk.image_index);
  if (r == VK_ERROR_OUT_OF_DATE_KHR) {
    vk.swapchain_valid = false;
    return;
  }
  // A suboptimal chain has still delivered an image, so the frame goes on, and presenting marks
  // the chain for rebuilding if the mismatch lasts.
  if (r != VK_SUCCESS && r != VK_SUBOPTIMAL_KHR) {
    report("the window's next picture could not be had", r);
    return;
  }
  vk.recording = true;
  VkCommandBufferBeginInfo begin{};
  begin.sType = VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO;
  begin.flags = VK_COMMAND_BUFFER_USAGE_ONE_TIME_SUBMIT_BIT;
  vk.f.vkBeginCommandBuffer(slot.draw, &begin);
  if (vk.timing) {
    uint32_t first = (uint32_t)vk.slot * STAMPS;
    // Queries must be reset before they are written again, and that is only allowed outside a
    // render pass, hence the place before begin_pass.
    vk.f.vkCmdResetQueryPool(slot.draw, vk.timestamps, first, STAMPS);
    write_timestamp(0);
    slot.timed = true;
  }
  if (vk.pipelines[P_FINISH] && post_pass_needed(post_settings())) {
    float scale = post_settings().render_scale;
    // Rounded to the nearest pixel and never below 1. A width of 1281 at scale 0.5 gives 640.5 +
    // 0.5, so 641.
    int w = std::max(1, (int)(scale * (float)vk.extent.width + 0.5f));
    int h = std::max(1, (int)(scale * (float)vk.extent.height + 0.5f));
    if (make_target(w, h)) {
      vk.post_active = true;
      begin_pass(vk.world_pass, vk.target.framebuffer, {(uint32_t)w, (uint32_t)h});
    }
  }
  // Also reached when the target could not be made: the post effects are then missing for this
  // frame, but the world is drawn.
  if (!vk.post_active) begin_pass(vk.window_pass, vk.swap_images[vk.image_index].framebuffer, vk.extent);
  // Stays bound for the whole frame, in the window pass after the post pass too, since nothing
  // else binds set 1.
  bind_set(1, vk.array.set ? vk.array.set : vk.blank_array.set);
  bind_set(2, vk.blank_picture.set);
  write_frame_constants(0);
  bind_pipeline(P_SKY);
  // Three vertices without a buffer: the vertex shader makes the one triangle. The sky neither
  // tests nor writes depth, so it must be drawn first.
  vk.f.vkCmdDraw(slot.draw, 3, 1, 0, 0);
  bind_world_state();
}

// Draws with whatever pipeline is bound, so the same function serves solid and clear meshes. The
// drawn mark tells vk_update_mesh that this buffer must not be overwritten within the frame.
void draw_vertices_of(MESH_ID id) {
  if (!vk.recording || !mesh_in_use(id)) return;
  VK_MESH& m = vk.meshes[id];
  if (m.count <= 0 || !m.buffer) return;
  VkDeviceSize offset = 0;
  vk.f.vkCmdBindVertexBuffers(current().draw, 0, 1, &m.buffer, &offset);
  vk.f.vkCmdDraw(current().draw, (uint32_t)m.count, 1, 0, 0);
  m.drawn = vk.serial;
}

void vk_draw_mesh(MESH_ID id) { draw_vertices_of(id); }
// Differs from vk_draw_mesh only in what vk_begin_clear_pass bound before it. Sprites and flat
// draws put the solid world pipeline back, so clear meshes after them need vk_begin_clear_pass
// again.
void vk_draw_clear_mesh(MESH_ID id) { draw_vertices_of(id); }

void vk_draw_sprites(PICTURE_ID picture, const SPRITE_VERTEX* instances, int count, int blended) {
  if (!vk.recording || !picture_in_use(picture) || !vk.pictures[picture].set || count <= 0 || !instances) return;
  VkDeviceSize bytes = (VkDeviceSize)count * sizeof(SPRITE_VERTEX);
  STAGED s = stage_room(bytes, 16, VK_BUFFER_USAGE_VERTEX_BUFFER_BIT);
  if (!s.at) return;
  std::memcpy(s.at, instances, bytes);
  // Blended sprites use the constants with clear_pass at 1. The second call below puts it back to
  // 0 for the solid world draws that may follow.
  write_frame_constants(blended ? 1.0f : 0.0f);
  bind_pipeline(blended ? P_FIGURE_BLENDED : P_FIGURE);
  bind_set(2, vk.pictures[picture].set);
  vk.f.vkCmdBindVertexBuffers(current().draw, 0, 1, &s.buffer, &s.offset);
  vk.f.vkCmdDraw(current().draw, 6, (uint32_t)count, 0, 0);
  vk.pictures[picture].drawn = vk.serial;
  write_frame_constants(0);
  bind_world_state();
}

// The vertices are copied into the frame's stream, so the caller's array is free again on return.
// count is in vertices, three for each triangle.
void draw_flat(PICTURE_ID picture, const FLAT_VERTEX* vertices, int count, bool additive) {
  if (!vk.recording || !picture_in_use(picture) || !vk.pictures[picture].set || count <= 0 || !vertices) return;
  VkDeviceSize bytes = (VkDeviceSize)count * sizeof(FLAT_VERTEX);
  STAGED s = stage_room(bytes, 16, VK_BUFFER_USAGE_VERTEX_BUFFER_BIT);
  if (!s.at) return;
  std::memcpy(s.at, vertices, bytes);
  // If the additive pipeline could not be made, the triangles are still drawn, with ordinary
  // blending.
  bind_pipeline(additive && vk.pipelines[P_FLAT_ADDITIVE] ? P_FLAT_ADDITIVE : P_FLAT);
  bind_set(2, vk.pictures[picture].set);
  vk.f.vkCmdBindVertexBuffers(current().draw, 0, 1, &s.buffer, &s.offset);
  vk.f.vkCmdDraw(current().draw, (uint32_t)count, 1, 0, 0);
  vk.pictures[picture].drawn = vk.serial;
  bind_world_state();
}

// Both stretches are staged once; each run draws from its place in them.
void vk_draw_flat_batch(PICTURE_ID picture, const FLAT_BATCH* b, int additive) {
  if (!vk.recording || !picture_in_use(picture) || !vk.pictures[picture].set || !b || b->run_count <= 0) return;
  // A batch that claims vertices or letters without giving the array is turned away whole, before
  // anything is copied.
  if (b->vertex_count < 0 || b->letter_count < 0 || (b->vertex_count && !b->vertices) ||
      (b->letter_count && !b->letters))
    return;
  STAGED vertices, letters;
  if (b->vertex_count) {
    VkDeviceSize bytes = (VkDeviceSize)b->vertex_count * sizeof(FLAT_VERTEX);
    vertices = stage_room(bytes, 16, VK_BUFFER_USAGE_VERTEX_BUFFER_BIT);
    if (!vertices.at) return;
    std::memcpy(vertices.at, b->vertices, bytes);
  }
  if (b->letter_count) {
    VkDeviceSize bytes = (VkDeviceSize)b->letter_count * sizeof(LETTER_INSTANCE);
    letters = stage_room(bytes, 16, VK_BUFFER_USAGE_VERTEX_BUFFER_BIT);
    if (!letters.at) return;
    std::memcpy(letters.at, b->letters, bytes);
  }
  const bool add = additive != 0;
  const PIPELINE_KIND flat = add && vk.pipelines[P_FLAT_ADDITIVE] ? P_FLAT_ADDITIVE : P_FLAT;
  const PIPELINE_KIND letter = add && vk.pipelines[P_LETTERS_ADDITIVE] ? P_LETTERS_ADDITIVE : P_LETTERS;
  bind_set(2, vk.pictures[picture].set);
  VkCommandBuffer draw = current().draw;
  // Each kind has its own running place in its own array. For runs of 6 vertices, 10 letters and
  // 12 vertices the draws are vertices 0 to 5, letters 0 to 9 and vertices 6 to 17. Keeping the
  // runs in order keeps what lies on top of what.
  int64_t vertex_at = 0, letter_at = 0;
  int bound = -1;  // 0 triangles, 1 letters
  for (int32_t i = 0; i < b->run_count; i++) {
    const FLAT_RUN& run = b->runs[i];
    if (run.count <= 0) continue;
    const int kind = run.letters ? 1 : 0;
    int64_t& at = kind ? letter_at : vertex_at;
    // A run reaching past the staged data ends the batch, because the places of all later runs
    // would be wrong too. The sum is made in 64 bits, so large counts cannot wrap.
    if (at + run.count > (kind ? b->letter_count : b->vertex_count)) break;
    // The pipeline and buffer change only when the kind does, so neighbouring runs of one kind
    // cost just their draws.
    if (kind != bound) {
      bound = kind;
      bind_pipeline(kind ? letter : flat);
      const STAGED& s = kind ? letters : vertices;
      vk.f.vkCmdBindVertexBuffers(draw, 0, 1, &s.buffer, &s.offset);
    }
    // Letters give the place as the first instance, with 6 corners each; triangles give it as the
    // first vertex.
    if (kind)
      vk.f.vkCmdDraw(draw, 6, (uint32_t)run.count, 0, (uint32_t)at);
    else
      vk.f.vkCmdDraw(draw, (uint32_t)run.count, 1, (uint32_t)at, 0);
    at += run.count;
  }
  vk.pictures[picture].drawn = vk.serial;
  bind_world_state();
}

void vk_draw_flat_quads(PICTURE_ID picture, const FLAT_VERTEX* vertices, int count) {
  draw_flat(picture, vertices, count, false);
}
void vk_draw_flat_additive(PICTURE_ID picture, const FLAT_VERTEX* vertices, int count) {
  draw_flat(picture, vertices, count, true);
}

// Sets up what the clear meshes need: constants with clear_pass at 1 and the blended pipeline that
// does not write depth. The solid world should be drawn already, as clear surfaces blend over what
// is there.
void vk_begin_clear_pass() {
  if (!vk.recording) return;
  write_frame_constants(1);
  bind_pipeline(P_WORLD_CLEAR);
  bind_set(2, material_set());
}

// Ends the world picture's pass, opens the window's and draws the world picture across it through
// the finish shader. Draws after this go to the window at its full size. vk_end_frame calls it
// when the frame's driver has not.
void vk_run_post_pass() {
  if (!vk.recording || !vk.post_active) return;
  // Cleared first, so a second call in the same frame, or the one from vk_end_frame, does nothing.
  vk.post_active = false;
  FRAME_SLOT& slot = current();
  vk.f.vkCmdEndRenderPass(slot.draw);
  begin_pass(vk.window_pass, vk.swap_images[vk.image_index].framebuffer, vk.extent);
  // The window pass is already open at this point, so even if no room is left, later draws and
  // vk_end_frame still have a pass to work in.
  int64_t at = uniform_room(FINISH_CONSTANT_BYTES);
  if (at >= 0) {
    const POST_SETTINGS& p = post_settings();
    float c[56] = {};
    for (int i = 0; i < 4; i++) c[i] = p.adjust[i];
    c[4] = (float)vk.target.width;
    c[5] = (float)vk.target.height;
    c[6] = (float)vk.extent.width;
    c[7] = (float)vk.extent.height;
    bool filtered = false;
    for (int r = 0; r < 3; r++)
      for (int k = 0; k < 3; k++) {
        float m = p.colour_matrix[r * 3 + k];
        // Each matrix row starts a new group of four floats: row 0 at 8, row 1 at 12, row 2 at 16.
        // The fourth float of row 0, at 11, carries the flag below.
        c[8 + r * 4 + k] = m;
        // A matrix within 0.001 of the identity counts as no filter.
        if (std::fabs(m - (r == k ? 1.0f : 0.0f)) > 0.001f) filtered = true;
      }
    c[11] = filtered ? 1.0f : 0.0f;
    // The boxes have floats 20 to 51, 128 bytes; blur_boxes must not outgrow that, or it runs into
    // the count at 52.
    std::memcpy(&c[20], p.blur_boxes, sizeof p.blur_boxes);
    c[52] = (float)p.blur_count;
    c[53] = p.blur_reach;
    std::memcpy(current().uniforms.mapped + at, c, sizeof c);
    bind_pipeline(P_FINISH);
    bind_set(2, vk.target.set);
    uint32_t offset = (uint32_t)at;
    vk.f.vkCmdBindDescriptorSets(slot.draw, VK_PIPELINE_BIND_POINT_GRAPHICS, vk.pipeline_layout, 3, 1,
                                 &current().finish_set, 1, &offset);
    // One triangle without a vertex buffer, reading the world picture through set 2.
    vk.f.vkCmdDraw(slot.draw, 3, 1, 0, 0);
  }
  bind_world_state();
}

// A submission that failed leaves the fence unsignalled and the acquired
// image's semaphore signalled; both are made anew so the slot can be used
// again instead of waiting for ever.
void recover_slot(FRAME_SLOT& slot) {
  // The GPU must be idle before the fence and semaphore are destroyed.
  noted(vk.f.vkDeviceWaitIdle(vk.device));
  vk.f.vkDestroyFence(vk.device, slot.fence, nullptr);
  VkFenceCreateInfo fence{};
  fence.sType = VK_STRUCTURE_TYPE_FENCE_CREATE_INFO;
  fence.flags = VK_FENCE_CREATE_SIGNALED_BIT;
  slot.fence = VK_NULL_HANDLE;
  vk.f.vkCreateFence(vk.device, &fence, nullptr, &slot.fence);
  vk.f.vkDestroySemaphore(vk.device, slot.image_ready, nullptr);
  VkSemaphoreCreateInfo semaphore{};
  semaphore.sType = VK_STRUCTURE_TYPE_SEMAPHORE_CREATE_INFO;
  slot.image_ready = VK_NULL_HANDLE;
  vk.f.vkCreateSemaphore(vk.device, &semaphore, nullptr, &slot.image_ready);
  // The image that was acquired will never be presented, so the chain is built anew to get it
  // back.
  vk.swapchain_valid = false;
}

// Closes the frame: it sends the uploads and, if a frame was recorded, the draws, presents, and
// opens the other slot. Call it even when vk_begin_frame could not draw, because this is the one
// place where uploads are sent and staging space is won back.
void vk_end_frame() {
  if (!vk.device || !vk.upload_open) return;
  if (vk.recording && vk.post_active) vk_run_post_pass();
  FRAME_SLOT& slot = current();
  VkMemoryBarrier barrier{};
  // Makes the copies into mesh buffers visible to the vertex fetch of the draw buffer that follows
  // in the same submission. Pictures have their own barriers.
  barrier.sType = VK_STRUCTURE_TYPE_MEMORY_BARRIER;
  barrier.srcAccessMask = VK_ACCESS_TRANSFER_WRITE_BIT;
  barrier.dstAccessMask = VK_ACCESS_VERTEX_ATTRIBUTE_READ_BIT | VK_ACCESS_SHADER_READ_BIT;
  vk.f.vkCmdPipelineBarrier(slot.upload, VK_PIPELINE_STAGE_TRANSFER_BIT,
                            VK_PIPELINE_STAGE_VERTEX_INPUT_BIT | VK_PIPELINE_STAGE_FRAGMENT_SHADER_BIT, 0, 1,
                            &barrier, 0, nullptr, 0, nullptr);
  vk.f.vkEndCommandBuffer(slot.upload);
  vk.upload_open = false;
  // Reset only right before the submission that will signal it again; a fence left unsignalled
  // would hang the slot's next wait.
  vk.f.vkResetFences(vk.device, 1, &slot.fence);
  VkSubmitInfo submit{};
  submit.sType = VK_STRUCTURE_TYPE_SUBMIT_INFO;
  // Uploads come first, so pixels, vertices and culling results are ready for the draws. Without a
  // recorded frame only this first buffer is sent.
  VkCommandBuffer buffers[2] = {slot.upload, slot.draw};
  // Only colour output waits for the window's image, so the uploads and the vertex work can start
  // before it is free.
  VkPipelineStageFlags wait_stage = VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT;
  bool drew = vk.recording;
  if (drew) {
    vk.f.vkCmdEndRenderPass(slot.draw);
    vk.f.vkEndCommandBuffer(slot.draw);
    submit.waitSemaphoreCount = 1;
    submit.pWaitSemaphores = &slot.image_ready;
    submit.pWaitDstStageMask = &wait_stage;
    submit.commandBufferCount = 2;
    submit.signalSemaphoreCount = 1;
    submit.pSignalSemaphores = &vk.swap_images[vk.image_index].finished;
  } else {
    submit.commandBufferCount = 1;
  }
  submit.pCommandBuffers = buffers;
  VkResult r = vk.f.vkQueueSubmit(vk.queue, 1, &submit, slot.fence);
  vk.recording = false;
  if (r != VK_SUCCESS) {
    report("the frame could not be sent", r);
    recover_slot(slot);
    drew = false;
  }
  if (drew) {
    VkPresentInfoKHR present{};
    present.sType = VK_STRUCTURE_TYPE_PRESENT_INFO_KHR;
    present.waitSemaphoreCount = 1;
    present.pWaitSemaphores = &vk.swap_images[vk.image_index].finished;
    present.swapchainCount = 1;
    present.pSwapchains = &vk.swapchain;
    present.pImageIndices = &vk.image_index;
    r = noted(vk.f.vkQueuePresentKHR(vk.queue, &present));
    // Not rebuilt here but at the next vk_begin_frame, which also sees any new window size by
    // then.
    if (r == VK_SUBOPTIMAL_KHR || r == VK_ERROR_OUT_OF_DATE_KHR) vk.swapchain_valid = false;
  }
  vk.slot = 1 - vk.slot;
  begin_recording_slot();
}

// ---- Pictures ----

PICTURE_ID take_picture_row() {
  for (size_t i = 0; i < vk.pictures.size(); i++)
    if (!vk.pictures[i].in_use) {
      vk.pictures[i] = VK_PICTURE();
      vk.pictures[i].in_use = 1;
      return (PICTURE_ID)i;
    }
  vk.pictures.push_back(VK_PICTURE());
  vk.pictures.back().in_use = 1;
  return (PICTURE_ID)(vk.pictures.size() - 1);
}

// Takes the image and its set away together, since the set points at the view. The row, its size
// and its in_use mark remain, for the caller to refill or clear.
void release_picture_parts(VK_PICTURE& p) {
  RELEASE_ENTRY e;
  e.image = p.image;
  e.image_memory = p.memory;
  e.view = p.view;
  e.set = p.set;
  release_later(e);
  p.image = VK_NULL_HANDLE;
  p.memory = VK_NULL_HANDLE;
  p.view = VK_NULL_HANDLE;
  p.set = VK_NULL_HANDLE;
}

void vk_update_picture(PICTURE_ID id, int width, int height, const uint8_t* rgba) {
  if (!vk.device || !vk.upload_open || !picture_in_use(id) || width <= 0 || height <= 0) return;
  VK_PICTURE& p = vk.pictures[id];
  VkDeviceSize bytes = (VkDeviceSize)width * (VkDeviceSize)height * 4;
  // The upload buffer runs before all of the frame's draws. Copying into a picture already drawn
  // in this frame would change those earlier draws as well, so such a picture gets a new image and
  // the old one lives on until the frame is done.
  bool drawn_now = vk.recording && p.drawn == vk.serial;
  if (p.image && p.view && p.width == width && p.height == height && !p.blocks && !drawn_now) {
    refill_image_rows(p.image, rgba, bytes, width, 0, height);
    return;
  }
  release_picture_parts(p);
  // Cleared before the new image is tried, so after a failure the next update does not take the
  // row for one that still has its pixels.
  p.width = p.height = 0;
  p.blocks = 0;
  VK_IMAGE m = make_image(width, height, 1, 1, VK_FORMAT_R8G8B8A8_UNORM,
                          VK_IMAGE_USAGE_TRANSFER_DST_BIT | VK_IMAGE_USAGE_SAMPLED_BIT, VK_SAMPLE_COUNT_1_BIT,
                          VK_IMAGE_ASPECT_COLOR_BIT, false);
  p.image = m.image;
  p.memory = m.memory;
  p.view = m.view;
  if (!m.view) return;
  fill_new_image(p.image, rgba, bytes, width, height);
  p.set = make_picture_set(vk.picture_layout, p.view);
  p.width = width;
  p.height = height;
  p.drawn = 0;
}

PICTURE_ID vk_create_picture(int width, int height, const uint8_t* rgba) {
  if (!vk.device) return -1;
  PICTURE_ID id = take_picture_row();
  // The new row has no image yet, so the update takes its path for a new size and makes one. Null
  // pixels give a picture of zeros.
  update_picture(id, width, height, rgba);
  return id;
}

// The image stays until the frame is done, but the id is free at once and may come back from the
// next create call.
void vk_free_picture(PICTURE_ID id) {
  if (!picture_in_use(id)) return;
  release_picture_parts(vk.pictures[id]);
  vk.pictures[id] = VK_PICTURE();
}

// The format of a picture kind (0 RGBA, 1 BC7, 2 ASTC 4x4); undefined for
// a kind the device does not take.
VkFormat picture_format(int kind) {
  if (kind == 0) return VK_FORMAT_R8G8B8A8_UNORM;
  if (kind == 1 && vk.bc) return VK_FORMAT_BC7_UNORM_BLOCK;
  if (kind == 2 && vk.astc) return VK_FORMAT_ASTC_4x4_UNORM_BLOCK;
  return VK_FORMAT_UNDEFINED;
}

// A one-level picture of the kind in a row of its own, its pixels still to
// come; -1 when it could not be had.
PICTURE_ID new_picture(int width, int height, int kind) {
  const VkFormat format = picture_format(kind);
  if (format == VK_FORMAT_UNDEFINED) return -1;
  VK_IMAGE m = make_image(width, height, 1, 1, format, VK_IMAGE_USAGE_TRANSFER_DST_BIT | VK_IMAGE_USAGE_SAMPLED_BIT,
                          VK_SAMPLE_COUNT_1_BIT, VK_IMAGE_ASPECT_COLOR_BIT, false);
  if (!m.view) {
    // Dropped at once, which is fine as no command has referred to the image yet. The row is taken
    // only after this, so a failure uses up no id.
    drop_image(m);
    return -1;
  }
  PICTURE_ID id = take_picture_row();
  VK_PICTURE& p = vk.pictures[id];
  p.image = m.image;
  p.memory = m.memory;
  p.view = m.view;
  p.set = make_picture_set(vk.picture_layout, p.view);
  return id;
}

// Uploads a finished block picture in one go. size must be the byte length of the blocks; the
// front end checks it before the call. The row's width and height stay 0, so vk_update_picture
// would replace such a picture and not write into it.
PICTURE_ID vk_create_compressed_picture(int width, int height, int kind, const uint8_t* data, uint64_t size,
                                        int blocks_across) {
  (void)blocks_across;
  if (!vk.device || !vk.upload_open || width <= 0 || height <= 0 || !data || (kind != 1 && kind != 2)) return -1;
  PICTURE_ID id = new_picture(width, height, kind);
  if (id >= 0) fill_new_image(vk.pictures[id].image, data, size, width, height);
  return id;
}

PICTURE_ID vk_create_picture_for_rows(int width, int height, int kind) {
  if (!vk.device || !vk.upload_open) return -1;
  PICTURE_ID id = new_picture(width, height, kind);
  if (id < 0) return -1;
  VK_PICTURE& p = vk.pictures[id];
  // Readable from the start, as every band leaves it.
  image_barrier(p.image, VK_IMAGE_LAYOUT_UNDEFINED, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL,
                VK_PIPELINE_STAGE_TOP_OF_PIPE_BIT, VK_PIPELINE_STAGE_FRAGMENT_SHADER_BIT, 0, VK_ACCESS_SHADER_READ_BIT,
                1, 0, 1);
  p.width = width;
  p.height = height;
  // Marks the image as holding blocks: bands must then start and end on multiples of 4, and an
  // RGBA update makes a new image.
  p.blocks = kind != 0;
  return id;
}

// Copies one band into the picture through the upload buffer. Compared as height - rows, the end
// of the band needs no sum that could overflow.
void vk_fill_picture_rows(PICTURE_ID id, int y, int rows, const uint8_t* data) {
  if (!vk.device || !vk.upload_open || !picture_in_use(id)) return;
  VK_PICTURE& p = vk.pictures[id];
  if (!p.image || y > p.height - rows || (p.blocks && (y % 4 || rows % 4))) return;
  // A 4x4 block has 16 bytes, one for each pixel, against 4 in RGBA. A band of 64 rows, 256 wide,
  // is 16,384 bytes of blocks or 65,536 of RGBA.
  refill_image_rows(p.image, data, (VkDeviceSize)p.width * (VkDeviceSize)rows * (p.blocks ? 1 : 4), p.width, y, rows);
}

// Takes effect at the next bind of the world state, not at once. The id is not checked here, as
// material_set does that at each bind.
void vk_set_material_picture(PICTURE_ID id) { vk.material = id; }

// ---- The texture array ----

void vk_create_texture_array(int size, int layers) {
  if (!vk.device || !vk.upload_open || size <= 0 || layers <= 0) return;
  if (vk.array.image.image || vk.array.set) release_image(vk.array.image, vk.array.set);
  vk.array = TEXTURE_ARRAY();
  // Counts the halvings down to one pixel: a size of 16 has the levels 16, 8, 4, 2 and 1, so 5.
  int levels = 1;
  while ((size >> levels) > 0) levels++;
  VK_IMAGE m = make_image(size, size, levels, layers, VK_FORMAT_R8G8B8A8_UNORM,
                          VK_IMAGE_USAGE_TRANSFER_DST_BIT | VK_IMAGE_USAGE_SAMPLED_BIT, VK_SAMPLE_COUNT_1_BIT,
                          VK_IMAGE_ASPECT_COLOR_BIT, true);
  vk.array.image = m;
  vk.array.size = size;
  vk.array.layers = layers;
  vk.array.levels = levels;
  // With no view there is no set either, so frames use the blank array and uploads are turned
  // away.
  if (!m.view) return;
  image_barrier(m.image, VK_IMAGE_LAYOUT_UNDEFINED, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL,
                VK_PIPELINE_STAGE_TOP_OF_PIPE_BIT, VK_PIPELINE_STAGE_FRAGMENT_SHADER_BIT, 0,
                VK_ACCESS_SHADER_READ_BIT, (uint32_t)levels, 0, (uint32_t)layers);
  vk.array.set = make_picture_set(vk.layer_layout, m.view);
}

// Uploads one layer and works out its smaller levels on the CPU, each from the one before. The
// other layers are left alone. Each level goes through staging, so the caller's pixels are not
// needed after the call.
void vk_upload_texture_layer(int layer, const uint8_t* rgba) {
  TEXTURE_ARRAY& a = vk.array;
  if (!vk.device || !vk.upload_open || !a.image.view || !rgba || layer < 0 || layer >= a.layers) return;
  image_barrier(a.image.image, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL,
                VK_PIPELINE_STAGE_FRAGMENT_SHADER_BIT, VK_PIPELINE_STAGE_TRANSFER_BIT, VK_ACCESS_SHADER_READ_BIT,
                VK_ACCESS_TRANSFER_WRITE_BIT, (uint32_t)a.levels, (uint32_t)layer, 1);
  std::vector<uint8_t> level(rgba, rgba + (size_t)a.size * (size_t)a.size * 4);
  std::vector<uint8_t> next;
  int m = a.size;
  for (int l = 0; l < a.levels; l++) {
    copy_to_image(a.image.image, level.data(), (VkDeviceSize)m * m * 4, m, m, (uint32_t)l, (uint32_t)layer);
    if (l + 1 >= a.levels) break;
    int n = std::max(1, m / 2);
    next.assign((size_t)n * n * 4, 0);
    for (int j = 0; j < n; j++)
      for (int i = 0; i < n; i++)
        for (int c = 0; c < 4; c++) {
          auto at = [&](int x, int y) { return (int)level[((size_t)(y % m) * m + (size_t)(x % m)) * 4 + c]; };
          // Each pixel of the next level is the mean of a 2x2 square, channel by channel. Adding 2
          // before dividing rounds to the nearest: 10, 20, 30 and 41 add up to 101, and 103 / 4
          // gives 25.
          int sum = at(2 * i, 2 * j) + at(2 * i + 1, 2 * j) + at(2 * i, 2 * j + 1) + at(2 * i + 1, 2 * j + 1);
          next[((size_t)j * n + i) * 4 + c] = (uint8_t)((sum + 2) / 4);
        }
    level.swap(next);
    m = n;
  }
  image_barrier(a.image.image, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL,
                VK_PIPELINE_STAGE_TRANSFER_BIT, VK_PIPELINE_STAGE_FRAGMENT_SHADER_BIT, VK_ACCESS_TRANSFER_WRITE_BIT,
                VK_ACCESS_SHADER_READ_BIT, (uint32_t)a.levels, (uint32_t)layer, 1);
}

// ---- Meshes ----

MESH_ID vk_create_mesh(const WORLD_VERTEX* vertices, int count) {
  if (!vk.device) return -1;
  MESH_ID id = -1;
  for (size_t i = 0; i < vk.meshes.size() && id < 0; i++)
    if (!vk.meshes[i].in_use) id = (MESH_ID)i;
  if (id < 0) {
    vk.meshes.push_back(VK_MESH());
    id = (MESH_ID)(vk.meshes.size() - 1);
  }
  vk.meshes[id] = VK_MESH();
  vk.meshes[id].in_use = 1;
  update_mesh(id, vertices, count);
  return id;
}

void release_mesh_buffer(VK_MESH& m) {
  RELEASE_ENTRY e;
  e.buffer = m.buffer;
  e.buffer_memory = m.memory;
  release_later(e);
  m.buffer = VK_NULL_HANDLE;
  m.memory = VK_NULL_HANDLE;
  m.capacity = 0;
}

void vk_update_mesh(MESH_ID id, const WORLD_VERTEX* vertices, int count) {
  if (!vk.device || !vk.upload_open || !mesh_in_use(id)) return;
  VK_MESH& m = vk.meshes[id];
  // As with pictures, the copy would run before the draws already recorded in this frame and
  // change them. Giving up the buffer sets the capacity to 0, so a new one is made below.
  if (vk.recording && m.drawn == vk.serial) {
    release_mesh_buffer(m);
    m.drawn = 0;
  }
  // Set to 0 first and to the new count only after the copy is recorded, so a failure on the way
  // leaves an empty mesh and not one that draws half-made data.
  m.count = 0;
  if (count < 1 || !vertices) return;
  VkDeviceSize bytes = (VkDeviceSize)count * sizeof(WORLD_VERTEX);
  if (m.capacity < count) {
    release_mesh_buffer(m);
    // Device-local memory, quick for the GPU to read but not mapped, hence the copy through
    // staging. The size is exactly what is asked for, so a mesh that keeps growing gets a new
    // buffer each time.
    VK_BUFFER b = make_buffer(bytes, VK_BUFFER_USAGE_VERTEX_BUFFER_BIT | VK_BUFFER_USAGE_TRANSFER_DST_BIT, false);
    m.buffer = b.buffer;
    m.memory = b.memory;
    m.capacity = b.buffer ? count : 0;
  }
  if (!m.buffer) return;
  STAGED s = stage(vertices, bytes);
  if (!s.buffer) return;
  VkBufferCopy copy{s.offset, 0, bytes};
  vk.f.vkCmdCopyBuffer(current().upload, s.buffer, m.buffer, 1, &copy);
  m.count = count;
}

void vk_free_mesh(MESH_ID id) {
  if (!mesh_in_use(id)) return;
  release_mesh_buffer(vk.meshes[id]);
  vk.meshes[id] = VK_MESH();
}

// ---- Culling on the GPU ----

bool make_cull_parts() {
  CULL_PARTS& c = vk.cull;
  VkDescriptorSetLayoutBinding b[3] = {};
  b[0] = {0, VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER, 1, VK_SHADER_STAGE_COMPUTE_BIT, nullptr};
  b[1] = {1, VK_DESCRIPTOR_TYPE_STORAGE_BUFFER, 1, VK_SHADER_STAGE_COMPUTE_BIT, nullptr};
  b[2] = {2, VK_DESCRIPTOR_TYPE_STORAGE_BUFFER, 1, VK_SHADER_STAGE_COMPUTE_BIT, nullptr};
  VkDescriptorSetLayoutCreateInfo set_info{};
  set_info.sType = VK_STRUCTURE_TYPE_DESCRIPTOR_SET_LAYOUT_CREATE_INFO;
  set_info.bindingCount = 3;
  set_info.pBindings = b;
  if (vk.f.vkCreateDescriptorSetLayout(vk.device, &set_info, nullptr, &c.set_layout) != VK_SUCCESS) return false;
  VkPipelineLayoutCreateInfo layout_info{};
  layout_info.sType = VK_STRUCTURE_TYPE_PIPELINE_LAYOUT_CREATE_INFO;
  layout_info.setLayoutCount = 1;
  layout_info.pSetLayouts = &c.set_layout;
  if (vk.f.vkCreatePipelineLayout(vk.device, &layout_info, nullptr, &c.layout) != VK_SUCCESS) return false;
  VkShaderModule module = make_module("cull_main");
  VkResult r = VK_ERROR_INITIALIZATION_FAILED;
  if (module) {
    VkComputePipelineCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_COMPUTE_PIPELINE_CREATE_INFO;
    info.stage.sType = VK_STRUCTURE_TYPE_PIPELINE_SHADER_STAGE_CREATE_INFO;
    info.stage.stage = VK_SHADER_STAGE_COMPUTE_BIT;
    info.stage.module = module;
    info.stage.pName = "cull_main";
    info.layout = c.layout;
    r = vk.f.vkCreateComputePipelines(vk.device, VK_NULL_HANDLE, 1, &info, nullptr, &c.pipeline);
    vk.f.vkDestroyShaderModule(vk.device, module, nullptr);
  }
  if (r != VK_SUCCESS) {
    c.pipeline = VK_NULL_HANDLE;
    report("the choosing's pipeline could not be made", r);
    return false;
  }
  VkDescriptorPoolSize sizes[2] = {{VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER, 2}, {VK_DESCRIPTOR_TYPE_STORAGE_BUFFER, 4}};
  VkDescriptorPoolCreateInfo pool_info{};
  pool_info.sType = VK_STRUCTURE_TYPE_DESCRIPTOR_POOL_CREATE_INFO;
  pool_info.maxSets = 2;
  pool_info.poolSizeCount = 2;
  pool_info.pPoolSizes = sizes;
  if (vk.f.vkCreateDescriptorPool(vk.device, &pool_info, nullptr, &c.pool) != VK_SUCCESS) return false;
  VkDescriptorSetLayout layouts[2] = {c.set_layout, c.set_layout};
  VkDescriptorSetAllocateInfo alloc{};
  alloc.sType = VK_STRUCTURE_TYPE_DESCRIPTOR_SET_ALLOCATE_INFO;
  alloc.descriptorPool = c.pool;
  alloc.descriptorSetCount = 2;
  alloc.pSetLayouts = layouts;
  VkDescriptorSet sets[2] = {};
  if (vk.f.vkAllocateDescriptorSets(vk.device, &alloc, sets) != VK_SUCCESS) return false;
  vk.slots[0].cull_set = sets[0];
  vk.slots[1].cull_set = sets[1];
  // Written by the shader and then read as indirect draw commands, hence both usages. The CPU
  // never touches it, so it needs no mapping.
  c.draws = make_buffer((VkDeviceSize)CULL_LIMIT * 16,
                        VK_BUFFER_USAGE_STORAGE_BUFFER_BIT | VK_BUFFER_USAGE_INDIRECT_BUFFER_BIT, false);
  return c.draws.buffer != VK_NULL_HANDLE;
}

// The fallback: tests each box here and records an ordinary draw for those in view. A box is six
// floats, so mesh i has its own at 6 * i.
void cull_on_cpu(const MESH_ID* ids, const float* boxes, int count, const float* planes) {
  for (int i = 0; i < count; i++)
    if (box_visible(boxes + 6 * (size_t)i, planes)) draw_vertices_of(ids[i]);
}

// Lets a compute shader decide which meshes are in view. The dispatch goes into the upload buffer,
// which runs before the render pass, where a dispatch would not be allowed. The draw buffer then
// gets one indirect draw for each mesh, whose arguments the shader fills in. The pipeline for the
// draws is the one already bound.
void vk_cull_and_draw(const MESH_ID* ids, const float* boxes, int count, const float* planes) {
  if (!vk.recording || count <= 0) return;
  CULL_PARTS& c = vk.cull;
  if (!c.tried) {
    c.tried = true;
    c.ready = make_cull_parts();
  }
  // The draws buffer and the slot's set serve one call a frame; a second
  // call in the same frame would overwrite what the first one's draws read.
  if (count > CULL_LIMIT || !c.ready || !vk.upload_open || c.used_serial == vk.serial) {
    cull_on_cpu(ids, boxes, count, planes);
    return;
  }
  int64_t constants_at = uniform_room(CULL_CONSTANT_BYTES);
  if (constants_at < 0) return;
  FRAME_SLOT& slot = current();
  uint8_t* constants = slot.uniforms.mapped + constants_at;
  VkDeviceSize piece_bytes = (VkDeviceSize)std::max(count, 1) * 48;
  // 256 is the largest offset alignment Vulkan lets a card demand for storage buffers, so it suits
  // any card without asking. A full list needs 32768 * 48 = 1,572,864 bytes.
  STAGED pieces = stage_room(piece_bytes, 256, VK_BUFFER_USAGE_STORAGE_BUFFER_BIT);
  if (!pieces.at) return;
  std::memset(constants, 0, CULL_CONSTANT_BYTES);
  // Six planes of four floats, 96 bytes; the number of pieces follows once it is known.
  std::memcpy(constants, planes, 96);
  std::vector<MESH_ID> list;
  list.reserve((size_t)count);
  for (int i = 0; i < count; i++) {
    // Meshes with nothing to draw are left out, so the pieces are packed. Piece j, draw record j
    // and list[j] belong together, while i still counts the caller's arrays.
    if (!mesh_in_use(ids[i]) || vk.meshes[ids[i]].count <= 0 || !vk.meshes[ids[i]].buffer) continue;
    // A piece has the box's six floats at 0 and the vertex count at 40; the rest is zero. The
    // shader needs the count to write the draw command.
    uint8_t piece[48] = {};
    std::memcpy(piece, boxes + 6 * (size_t)i, 24);
    uint32_t corners = (uint32_t)vk.meshes[ids[i]].count;
    std::memcpy(piece + 40, &corners, 4);
    std::memcpy(pieces.at + list.size() * 48, piece, 48);
    list.push_back(ids[i]);
  }
  if (list.empty()) return;
  uint32_t n = (uint32_t)list.size();
  std::memcpy(constants + 96, &n, 4);
  VkDescriptorBufferInfo infos[3] = {{slot.uniforms.buffer, (VkDeviceSize)constants_at, CULL_CONSTANT_BYTES},
                                     {pieces.buffer, pieces.offset, (VkDeviceSize)n * 48},
                                     {c.draws.buffer, 0, (VkDeviceSize)n * 16}};
  VkWriteDescriptorSet writes[3] = {};
  for (uint32_t i = 0; i < 3; i++) {
    writes[i].sType = VK_STRUCTURE_TYPE_WRITE_DESCRIPTOR_SET;
    writes[i].dstSet = slot.cull_set;
    writes[i].dstBinding = i;
    writes[i].descriptorCount = 1;
    writes[i].descriptorType = i == 0 ? VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER : VK_DESCRIPTOR_TYPE_STORAGE_BUFFER;
    writes[i].pBufferInfo = &infos[i];
  }
  // The slot's set may be changed because its last frame has been waited for and this frame has
  // not bound it yet; used_serial keeps a second call from getting here.
  vk.f.vkUpdateDescriptorSets(vk.device, 3, writes, 0, nullptr);
  // The other slot's frame may still be reading its draws from the same buffer, so the shader's
  // writes wait until those reads are over.
  VkMemoryBarrier before{};
  before.sType = VK_STRUCTURE_TYPE_MEMORY_BARRIER;
  before.srcAccessMask = VK_ACCESS_INDIRECT_COMMAND_READ_BIT;
  before.dstAccessMask = VK_ACCESS_SHADER_WRITE_BIT;
  vk.f.vkCmdPipelineBarrier(slot.upload, VK_PIPELINE_STAGE_DRAW_INDIRECT_BIT, VK_PIPELINE_STAGE_COMPUTE_SHADER_BIT,
                            0, 1, &before, 0, nullptr, 0, nullptr);
  vk.f.vkCmdBindPipeline(slot.upload, VK_PIPELINE_BIND_POINT_COMPUTE, c.pipeline);
  vk.f.vkCmdBindDescriptorSets(slot.upload, VK_PIPELINE_BIND_POINT_COMPUTE, c.layout, 0, 1, &slot.cull_set, 0,
                               nullptr);
  // One group for each 64 pieces begun: 64 pieces need 1 group, 65 need 2.
  vk.f.vkCmdDispatch(slot.upload, (n + 63) / 64, 1, 1);
  VkMemoryBarrier after{};
  after.sType = VK_STRUCTURE_TYPE_MEMORY_BARRIER;
  after.srcAccessMask = VK_ACCESS_SHADER_WRITE_BIT;
  after.dstAccessMask = VK_ACCESS_INDIRECT_COMMAND_READ_BIT;
  vk.f.vkCmdPipelineBarrier(slot.upload, VK_PIPELINE_STAGE_COMPUTE_SHADER_BIT, VK_PIPELINE_STAGE_DRAW_INDIRECT_BIT,
                            0, 1, &after, 0, nullptr, 0, nullptr);
  // Set only now, when the buffer and set are really in use, so a call that returned earlier does
  // not send the next one to the CPU.
  c.used_serial = vk.serial;
  for (uint32_t j = 0; j < n; j++) {
    VK_MESH& m = vk.meshes[list[j]];
    VkDeviceSize offset = 0;
    vk.f.vkCmdBindVertexBuffers(slot.draw, 0, 1, &m.buffer, &offset);
    // Record j is 16 bytes, the size of Vulkan's indirect draw command. Vertex buffers differ from
    // mesh to mesh, so each needs its own bind and its own draw; one indirect call cannot cover
    // them all.
    vk.f.vkCmdDrawIndirect(slot.draw, c.draws.buffer, (VkDeviceSize)j * 16, 1, 16);
    // Marked even if the shader decides against it, as the CPU cannot know; an update later in the
    // frame then takes a new buffer.
    m.drawn = vk.serial;
  }
}

// ---- Resize and stop ----

void vk_resize(int width, int height) {
  // Sizes below 1 become 1. Only the wish is stored here; the swapchain is rebuilt at the next
  // vk_begin_frame, so several resizes between two frames cost one rebuild.
  width = width < 2 ? 1 : width;
  height = height < 2 ? 1 : height;
  if (width != vk.width || height != vk.height) vk.swapchain_valid = false;
  vk.width = width;
  vk.height = height;
}

// Takes everything down and resets the state, so vk_start can run again. Each handle is tested
// first, so it also works after a start that stopped halfway.
void vk_stop() {
  if (vk.device) {
    if (vk.upload_open) {
      if (vk.recording) {
        vk.f.vkCmdEndRenderPass(current().draw);
        vk.f.vkEndCommandBuffer(current().draw);
      }
      // The recorded commands are closed but never sent; whatever was uploaded since the last
      // frame is dropped with them.
      vk.f.vkEndCommandBuffer(current().upload);
    }
    // After this the GPU uses nothing any more, so everything can be destroyed directly, whatever
    // its serial.
    vk.f.vkDeviceWaitIdle(vk.device);
    for (VK_MESH& m : vk.meshes) {
      if (m.buffer) vk.f.vkDestroyBuffer(vk.device, m.buffer, nullptr);
      if (m.memory) vk.f.vkFreeMemory(vk.device, m.memory, nullptr);
    }
    for (VK_PICTURE& p : vk.pictures) {
      if (p.view) vk.f.vkDestroyImageView(vk.device, p.view, nullptr);
      if (p.image) vk.f.vkDestroyImage(vk.device, p.image, nullptr);
      if (p.memory) vk.f.vkFreeMemory(vk.device, p.memory, nullptr);
    }
    // This only queues the target's parts, so it has to come before the loop that empties the
    // queue.
    release_target();
    for (const RELEASE_ENTRY& e : vk.releases) destroy_entry(e);
    vk.releases.clear();
    drop_image(vk.array.image);
    drop_image(vk.blank_array.image);
    VK_IMAGE blank{vk.blank_picture.image, vk.blank_picture.memory, vk.blank_picture.view};
    drop_image(blank);
    drop_swap_parts();
    if (vk.swapchain) vk.f.vkDestroySwapchainKHR(vk.device, vk.swapchain, nullptr);
    for (FRAME_SLOT& slot : vk.slots) {
      drop_buffer(slot.stream);
      drop_buffer(slot.uniforms);
      if (slot.image_ready) vk.f.vkDestroySemaphore(vk.device, slot.image_ready, nullptr);
      if (slot.fence) vk.f.vkDestroyFence(vk.device, slot.fence, nullptr);
      if (slot.pool) vk.f.vkDestroyCommandPool(vk.device, slot.pool, nullptr);
    }
    for (VkPipeline p : vk.pipelines)
      if (p) vk.f.vkDestroyPipeline(vk.device, p, nullptr);
    // Sets still held by pictures, blanks and slots go with the pool. The queued entries freed
    // their sets one by one, which had to happen while the pool still existed.
    if (vk.pool) vk.f.vkDestroyDescriptorPool(vk.device, vk.pool, nullptr);
    if (vk.pipeline_layout) vk.f.vkDestroyPipelineLayout(vk.device, vk.pipeline_layout, nullptr);
    for (VkDescriptorSetLayout l : {vk.frame_layout, vk.layer_layout, vk.picture_layout})
      if (l) vk.f.vkDestroyDescriptorSetLayout(vk.device, l, nullptr);
    CULL_PARTS& c = vk.cull;
    if (c.pipeline) vk.f.vkDestroyPipeline(vk.device, c.pipeline, nullptr);
    if (c.pool) vk.f.vkDestroyDescriptorPool(vk.device, c.pool, nullptr);
    if (c.layout) vk.f.vkDestroyPipelineLayout(vk.device, c.layout, nullptr);
    if (c.set_layout) vk.f.vkDestroyDescriptorSetLayout(vk.device, c.set_layout, nullptr);
    drop_buffer(c.draws);
    if (vk.layer_sampler) vk.f.vkDestroySampler(vk.device, vk.layer_sampler, nullptr);
    if (vk.picture_sampler) vk.f.vkDestroySampler(vk.device, vk.picture_sampler, nullptr);
    if (vk.window_pass) vk.f.vkDestroyRenderPass(vk.device, vk.window_pass, nullptr);
    if (vk.world_pass) vk.f.vkDestroyRenderPass(vk.device, vk.world_pass, nullptr);
    if (vk.timestamps) vk.f.vkDestroyQueryPool(vk.device, vk.timestamps, nullptr);
    vk.f.vkDestroyDevice(vk.device, nullptr);
  }
  // The surface belongs to the instance, so it goes after the device with its swapchain and before
  // the instance itself.
  if (vk.instance) {
    if (vk.surface && vk.f.vkDestroySurfaceKHR) vk.f.vkDestroySurfaceKHR(vk.instance, vk.surface, nullptr);
    if (vk.f.vkDestroyInstance) vk.f.vkDestroyInstance(vk.instance, nullptr);
  }
  vk = VK_STATE();
}

}  // namespace

// Entries are matched to RENDERER_OPS by position, so the order must follow the struct. The null
// stands for native_texture, which this back end does not offer.
const RENDERER_OPS vulkan_renderer_ops = {
    "Vulkan 1.2",
    vk_start,
    vk_stop,
    vk_resize,
    vk_create_texture_array,
    vk_upload_texture_layer,
    vk_create_picture,
    vk_update_picture,
    vk_free_picture,
    vk_create_mesh,
    vk_update_mesh,
    vk_free_mesh,
    vk_begin_frame,
    vk_draw_mesh,
    vk_draw_sprites,
    vk_begin_clear_pass,
    vk_draw_clear_mesh,
    vk_end_frame,
    nullptr,
    vk_draw_flat_quads,
    vk_set_material_picture,
    vk_create_compressed_picture,
    vk_cull_and_draw,
    vk_run_post_pass,
    vk_draw_flat_additive,
    vk_draw_flat_batch,
    vk_time_passes,
    vk_end_pass,
    vk_pass_times,
    vk_create_picture_for_rows,
    vk_fill_picture_rows,
};

}  // namespace y3d

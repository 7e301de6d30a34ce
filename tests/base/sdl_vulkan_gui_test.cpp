// The SDL layer's Vulkan hooks, which the Vulkan back end starts from: the
// instance extensions, the loader's entry point and a surface on a window.
#include <gtest/gtest.h>
#include <vulkan/vulkan.h>

#include <cstring>

#include "base/sdl_layer.h"

namespace {

// Order matters throughout: the window and the extension names come before the instance, the
// instance before the surface, and the teardown runs backwards because a surface must be destroyed
// before its instance.
TEST(SdlVulkan, ASurfaceOnAVulkanWindow) {
  ASSERT_TRUE(sdl3::SDL_Init(sdl3::SDL_INIT_VIDEO)) << sdl3::SDL_GetError();
  sdl3::SDL_Window* window =
      sdl3::SDL_CreateWindow("Yorvane", 64, 64, sdl3::SDL_WINDOW_VULKAN | sdl3::SDL_WINDOW_HIDDEN);
  ASSERT_NE(window, nullptr) << sdl3::SDL_GetError();

  uint32_t count = 0;
  // The array belongs to SDL, so the test does not free it.
  const char* const* names = sdl3::SDL_Vulkan_GetInstanceExtensions(&count);
  ASSERT_GT(count, 0u) << sdl3::SDL_GetError();
  bool surface_named = false;
  for (uint32_t i = 0; i < count; i++) surface_named |= std::strcmp(names[i], "VK_KHR_surface") == 0;
  EXPECT_TRUE(surface_named);

  auto get = reinterpret_cast<PFN_vkGetInstanceProcAddr>(sdl3::SDL_Vulkan_GetVkGetInstanceProcAddr());
  ASSERT_NE(get, nullptr);
  // vkCreateInstance is looked up with a null instance because none exists yet; the two destroy
  // functions below are asked for with the real one.
  auto create = reinterpret_cast<PFN_vkCreateInstance>(get(nullptr, "vkCreateInstance"));
  ASSERT_NE(create, nullptr);
  VkApplicationInfo app{VK_STRUCTURE_TYPE_APPLICATION_INFO, nullptr, "Yorvane", 0, "yorvane3d", 0, VK_API_VERSION_1_2};
  // The extensions SDL named are enabled here; without them the instance could not carry a
  // surface.
  VkInstanceCreateInfo info{VK_STRUCTURE_TYPE_INSTANCE_CREATE_INFO, nullptr, 0, &app, 0, nullptr, count, names};
  VkInstance instance = VK_NULL_HANDLE;
  ASSERT_EQ(create(&info, nullptr, &instance), VK_SUCCESS);

  uint64_t surface = 0;
  EXPECT_TRUE(sdl3::SDL_Vulkan_CreateSurface(window, instance, nullptr, &surface)) << sdl3::SDL_GetError();
  EXPECT_NE(surface, 0u);
  EXPECT_FALSE(sdl3::SDL_Vulkan_CreateSurface(window, nullptr, nullptr, &surface));

  auto destroy_surface = reinterpret_cast<PFN_vkDestroySurfaceKHR>(get(instance, "vkDestroySurfaceKHR"));
  auto destroy = reinterpret_cast<PFN_vkDestroyInstance>(get(instance, "vkDestroyInstance"));
  VkSurfaceKHR made;
  // Vulkan defines this handle as a pointer or a 64-bit integer depending on the platform, so its
  // bytes are copied instead of cast.
  std::memcpy(&made, &surface, sizeof made);
  destroy_surface(instance, made, nullptr);
  destroy(instance, nullptr);
  sdl3::SDL_DestroyWindow(window);
  sdl3::SDL_Quit();
}

}  // namespace

in vec2 v_place;

#ifndef VULKAN
uniform sampler2D world_picture;
uniform vec2 source_size;
uniform vec2 target_size;
uniform vec4 adjust;  // brightness, gamma, high contrast, sharpen
uniform mat3 colour_matrix;
uniform float colour_filtered;
uniform vec4 blur_boxes[8];
uniform int blur_count;
uniform float blur_reach;
#endif

out vec4 colour_out;

vec3 at(ivec2 t) {
  ivec2 most = max(ivec2(source_size) - 1, ivec2(0));
  return texelFetch(world_picture, clamp(t, ivec2(0), most), 0).rgb;
}

float luminance(vec3 c) { return dot(c, vec3(0.299, 0.587, 0.114)); }

void main() {
#ifdef VULKAN
  // The Vulkan picture's rows run from the top.
  vec2 pixel = v_place * target_size;
#else
  vec2 pixel = vec2(v_place.x, 1.0 - v_place.y) * target_size;
#endif
  float brightness = adjust.x;
  float gamma = adjust.y;
  bool in_box = false;
  for (int b = 0; b < 8; b++) {
    if (b >= blur_count) break;
    vec4 r = blur_boxes[b];
    if (pixel.x >= r.x && pixel.x < r.x + r.z && pixel.y >= r.y && pixel.y < r.y + r.w) in_box = true;
  }
  vec3 shade;
  if (in_box) {
    vec3 sum = vec3(0.0);
    float weights = 0.0;
    // One loop of 7 x 7 taps that only pixels in a box go round: a software
    // rasteriser runs both sides of an if for a whole group of pixels, but
    // leaves a loop after the first round once no pixel of the group needs
    // more, so the pixels outside every box pay one tap instead of 49.
    int taps = in_box ? 49 : 0;
    for (int k = 0; k < taps; k++) {
      int i = k / 7 - 3;
      int j = k - (k / 7) * 7 - 3;
      float w = exp(-0.5 * 0.5625 * float(i * i + j * j));
      sum += w * texture(world_picture, v_place + vec2(float(i), float(j)) * blur_reach * 0.75 / target_size).rgb;
      weights += w;
    }
    shade = clamp(pow(sum / weights, vec3(1.0 / gamma)) * brightness, 0.0, 1.0);
  } else {
    shade = texture(world_picture, v_place).rgb;
    if (brightness != 1.0 || gamma != 1.0 || adjust.z > 0.5 || adjust.w > 0.0) {
      ivec2 t = ivec2(floor(v_place * source_size));
      if (adjust.w > 0.0) {
        vec3 around = (at(t + ivec2(1, 0)) + at(t - ivec2(1, 0)) + at(t + ivec2(0, 1)) + at(t - ivec2(0, 1))) * 0.25;
        shade += (shade - around) * adjust.w * 1.5;
      }
      if (adjust.z > 0.5) {
        float tl = luminance(at(t + ivec2(-1, 1)));
        float tm = luminance(at(t + ivec2(0, 1)));
        float tr = luminance(at(t + ivec2(1, 1)));
        float ml = luminance(at(t + ivec2(-1, 0)));
        float mr = luminance(at(t + ivec2(1, 0)));
        float bl = luminance(at(t + ivec2(-1, -1)));
        float bm = luminance(at(t + ivec2(0, -1)));
        float br = luminance(at(t + ivec2(1, -1)));
        float gx = tr + 2.0 * mr + br - tl - 2.0 * ml - bl;
        float gy = bl + 2.0 * bm + br - tl - 2.0 * tm - tr;
        float edge = smoothstep(0.45, 0.9, length(vec2(gx, gy)));
        float own = luminance(shade);
        float darker = (tl + tm + tr + ml + mr + bl + bm + br) / 8.0 >= own ? 1.0 : 0.0;
        shade = mix(vec3(own), shade, 1.3);
        shade = (shade - 0.5) * 1.25 + 0.5;
        shade = mix(shade, vec3(0.0), 0.9 * edge * darker);
      }
      shade = clamp(pow(clamp(shade, 0.0, 1.0), vec3(1.0 / gamma)) * brightness, 0.0, 1.0);
    }
  }
  if (colour_filtered > 0.5)
    shade = clamp(pow(max(colour_matrix * pow(shade, vec3(2.2)), 0.0), vec3(1.0 / 2.2)), 0.0, 1.0);
  colour_out = vec4(shade, 1.0);
}

// A UI image with its corners rounded off: _Width and _Height are the rectangle's size and _Radius the corner
// radius, all in UI units. The quad's uv runs 0..1 over the rectangle; the edge is smoothed over one unit.
#shader UI/RoundedCorners/Texture
#property _MainTex texture white
#property _Color color 1 1 1 1
#property _Width float 100
#property _Height float 100
#property _Radius float 0

#vertex
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
uniform mat4 pw_MatrixMVP;
out vec2 v_uv;
out vec4 v_color;
void main() {
    v_uv = a_uv;
    v_color = a_color;
    gl_Position = pw_MatrixMVP * vec4(a_position, 1.0);
}

#fragment
precision mediump float;
uniform sampler2D _MainTex;
uniform vec4 _Color;
uniform float _Width;
uniform float _Height;
uniform float _Radius;
in vec2 v_uv;
in vec4 v_color;
out vec4 fragColor;
void main() {
    vec2 size = max(vec2(_Width, _Height), vec2(0.0));
    float radius = clamp(_Radius, 0.0, 0.5 * min(size.x, size.y));
    // Distance outside the rounded rectangle (negative inside).
    vec2 q = abs(v_uv * size - 0.5 * size) - (0.5 * size - vec2(radius));
    float outside = length(max(q, vec2(0.0))) + min(max(q.x, q.y), 0.0) - radius;
    vec4 c = texture(_MainTex, v_uv) * v_color * _Color;
    c.a *= clamp(0.5 - outside, 0.0, 1.0);
    fragColor = c;
}

// Text meshes: the glyph atlas gives coverage in alpha; colour comes from the vertices and _Color.
#shader Text/Default
#property _MainTex texture white
#property _Color color 1 1 1 1
#blend 5 10 0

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
in vec2 v_uv;
in vec4 v_color;
out vec4 fragColor;
void main() {
    vec4 c = v_color * _Color;
    fragColor = vec4(c.rgb, c.a * texture(_MainTex, v_uv).a);
}

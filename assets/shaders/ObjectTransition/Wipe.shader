// An object's imposter uncovered by _k along _direction: (1, 0) from the left, (-1, 0) from the right,
// (0, 1) from the bottom.
#shader ObjectTransition/Wipe
#property _MainTex texture white
#property _k float 1
#property _direction vector 1 0 0 0
#blend 5 10 0

#vertex
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec2 a_uv;
uniform mat4 pw_MatrixMVP;
out vec2 v_uv;
void main() {
    v_uv = a_uv;
    gl_Position = pw_MatrixMVP * vec4(a_position, 1.0);
}

#fragment
precision mediump float;
uniform sampler2D _MainTex;
uniform float _k;
uniform vec4 _direction;
in vec2 v_uv;
out vec4 fragColor;
void main() {
    float along = dot(v_uv - 0.5, _direction.xy) + 0.5;  // 0 where the wipe starts, 1 where it ends
    float shown = 1.0 - smoothstep(_k - 0.02, _k + 0.02, along * 1.04 - 0.02);
    vec4 c = texture(_MainTex, v_uv);
    fragColor = vec4(c.rgb, c.a * shown);
}

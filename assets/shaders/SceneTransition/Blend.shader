// Scene cross-blend: the capture fades out over the live scene.
#shader SceneTransition/Blend
#property _MainTex texture black
#property _k float 0
#property ratio float 1
#blend 5 10 0

#vertex
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec2 a_uv;
out vec2 v_uv;
void main() {
    v_uv = a_uv;
    gl_Position = vec4(a_position.xy, 0.0, 1.0);  // the quad spans clip space: the whole target
}

#fragment
precision mediump float;
uniform sampler2D _MainTex;
uniform float _k;
in vec2 v_uv;
out vec4 fragColor;
void main() {
    fragColor = vec4(texture(_MainTex, v_uv).rgb, 1.0 - clamp(_k, 0.0, 1.0));
}

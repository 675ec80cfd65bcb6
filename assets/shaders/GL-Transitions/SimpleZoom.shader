// Zooms into the picture transitioned from while it gives way to the picture transitioned to.
#shader GL-Transitions/SimpleZoom
#property _MainTex texture black
#property _ToTexture texture black
#property progress float 0
#property ratio float 1
#property zoomQuickness float 0.8
#blend 1 0 0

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
uniform sampler2D _ToTexture;
uniform float progress;
uniform float zoomQuickness;
in vec2 v_uv;
out vec4 fragColor;
vec2 zoomed(vec2 uv, float amount) {
    return 0.5 + (uv - 0.5) * (1.0 - amount);
}
void main() {
    float quick = clamp(zoomQuickness, 0.2, 1.0);
    vec4 from = texture(_MainTex, zoomed(v_uv, smoothstep(0.0, quick, progress)));
    vec4 to = texture(_ToTexture, v_uv);
    fragColor = vec4(mix(from.rgb, to.rgb, smoothstep(quick - 0.2, 1.0, progress)), 1.0);
}

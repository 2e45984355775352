// Runs minify-html on a file with the option set the compaction uses and
// prints its output size and median time: `node minify_html_peer.mjs in out runs`.
import { readFileSync, writeFileSync } from "node:fs";
import minifyHtml from "@minify-html/node";

const { minify } = minifyHtml;

const [input, output, runsText] = process.argv.slice(2);
const runs = Math.max(1, Number(runsText ?? 9));
const source = readFileSync(input);
const options = {
  minify_css: true,
  minify_js: true,
  keep_closing_tags: false,
  keep_comments: false,
  keep_html_and_head_opening_tags: false,
  keep_input_type_text_attr: false,
  keep_ssi_comments: false,
  minify_doctype: false,
  preserve_brace_template_syntax: false,
  preserve_chevron_percent_template_syntax: false,
  remove_bangs: false,
  remove_processing_instructions: false,
  allow_noncompliant_unquoted_attribute_values: false,
  allow_optimal_entities: false,
  allow_removing_spaces_between_attributes: false,
};
let result = minify(source, options);
const times = [];
for (let i = 0; i < runs; i++) {
  const start = process.hrtime.bigint();
  result = minify(source, options);
  times.push(Number(process.hrtime.bigint() - start) / 1e6);
}
times.sort((a, b) => a - b);
writeFileSync(output, result);
console.log(`peer_bytes=${result.length} peer_wall_ms=${times[Math.floor(times.length / 2)].toFixed(2)}`);

// Reports the page's markup, rendered text, title and address.
(function readContentForHost(report) {
  try {
    const html = document.documentElement.outerHTML;
    const text = document.body ? document.body.innerText : '';
    const title = document.title || '';
    const url = window.location.href || '';
    report(JSON.stringify({ success: true, value: { html: html, text: text, title: title, url: url } }));
  } catch (error) {
    report(JSON.stringify({ success: false, error: error.message }));
  }
})
